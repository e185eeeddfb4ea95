#include "platform/front/screen.h"

#include "platform/gfx/fonts.h"
#include "platform/machine/console.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using machine::TextLook;

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { img_ = machine::CreateAnonymous(machine::Config{}); }
    void TearDown() override { machine::DestroyAnonymous(img_); }

    void SetMode(uint8_t video_mode, uint8_t zoom) {
        img_->low[machine::kBiosSeg * 16 + machine::bda::kVideoMode] = video_mode;
        img_->low[machine::kBiosSeg * 16 + machine::bda::kZoom] = zoom;
    }

    gfx::Plane Render(bool cursor = false) {
        gfx::Plane p;
        front::RenderScreen(*img_, cursor, &p);
        return p;
    }

    static bool Dark(const gfx::Plane& p, int x, int y) {
        return p.rows[y][x >> 3] & (0x80 >> (x & 7));
    }

    static int DarkCount(const gfx::Plane& p) {
        int n = 0;
        for (auto& row : p.rows)
            for (uint8_t b : row)
                n += __builtin_popcount(b);
        return n;
    }

    // Whether the cell at (left, top) shows `ch` of the font, each column
    // x_scale pixels wide, inverted or not.
    static ::testing::AssertionResult ShowsGlyph(const gfx::Plane& p, uint16_t font_id, int x_scale,
                                                 int left, int top, uint8_t ch,
                                                 bool inverse = false) {
        const gfx::Font* f = gfx::FindFont(font_id);
        for (int r = 0; r < f->height; ++r)
            for (int c = 0; c < f->width * x_scale; ++c) {
                bool want =
                    ((f->rows[ch * f->height + r] & (0x8000 >> (c / x_scale))) != 0) != inverse;
                if (Dark(p, left + c, top + r) != want)
                    return ::testing::AssertionFailure()
                           << "pixel (" << left + c << ", " << top + r << ") of '" << ch << "'";
            }
        return ::testing::AssertionSuccess();
    }

    machine::Image* img_ = nullptr;
};

TEST_F(ScreenTest, GraphicsModeShowsThePlane) {
    SetMode(machine::kVideoGraphics, 0x03);
    img_->plane.rows[0][0] = 0x80;
    img_->plane.rows[199][79] = 0x01;
    img_->text.cells[0][0] = 0x0741; // text is not shown
    gfx::Plane p = Render(true);
    EXPECT_EQ(std::memcmp(&p, &img_->plane, sizeof p), 0);
}

// Each text mode fills the display's width with its font; where its lines
// leave rows over, the text sits in the middle.
TEST_F(ScreenTest, EachZoomPlacesItsCellsInItsFont) {
    struct Case {
        uint8_t zoom;
        int cols, rows;
        uint16_t font;
        int x_scale, cell_w, cell_h, top;
    } cases[] = {
        {0x03, 80, 25, 0x0808, 1, 8, 8, 0},   {0x02, 80, 25, 0x0808, 1, 8, 8, 0},
        {0x21, 80, 25, 0x0808, 1, 8, 8, 0},   {0x81, 64, 18, 0x0A0B, 1, 10, 11, 1},
        {0x80, 64, 18, 0x0A0B, 1, 10, 11, 1}, {0x83, 40, 25, 0x0808, 2, 16, 8, 0},
        {0x82, 40, 25, 0x0808, 2, 16, 8, 0},  {0x85, 40, 16, 0x100C, 1, 16, 12, 4},
        {0x84, 40, 16, 0x100C, 1, 16, 12, 4}, {0x07, 40, 16, 0x100C, 1, 16, 12, 4},
        {0x55, 80, 25, 0x0808, 1, 8, 8, 0}, // no such zoom: the full screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << std::hex << int(c.zoom));
        machine::ClearText(*img_);
        SetMode(c.zoom == 0x21 || c.zoom == 0x07 ? machine::kVideoMda : machine::kVideoCga, c.zoom);
        img_->text.cells[0][0] = 0x0741;                   // A, top left
        img_->text.cells[c.rows - 1][c.cols - 1] = 0x0742; // B, bottom right
        // Cells outside the mode do not show.
        if (c.cols < machine::kTextCols) img_->text.cells[0][c.cols] = 0x07DB;
        if (c.rows < machine::kTextRows) img_->text.cells[c.rows][0] = 0x07DB;
        gfx::Plane p = Render();
        EXPECT_TRUE(ShowsGlyph(p, c.font, c.x_scale, 0, c.top, 'A'));
        EXPECT_TRUE(ShowsGlyph(p, c.font, c.x_scale, (c.cols - 1) * c.cell_w,
                               c.top + (c.rows - 1) * c.cell_h, 'B'));
        EXPECT_EQ((c.cols - 1) * c.cell_w + c.cell_w, gfx::kWidth);
        gfx::Plane only_ab;
        machine::ClearText(*img_);
        img_->text.cells[0][0] = 0x0741;
        img_->text.cells[c.rows - 1][c.cols - 1] = 0x0742;
        front::RenderScreen(*img_, false, &only_ab);
        EXPECT_EQ(DarkCount(p), DarkCount(only_ab));
    }
}

TEST_F(ScreenTest, AttributesFollowTheVideoMode) {
    struct Case {
        TextLook look;
        uint8_t attr;
        front::CellStyle style; // inverse, underline, bold, hidden
    } cases[] = {
        {TextLook::Cga, 0x07, {false, false, false, false}},
        {TextLook::Cga, 0x0F, {false, false, true, false}},
        {TextLook::Cga, 0x70, {true, false, false, false}},
        {TextLook::Cga, 0x17, {false, false, false, false}}, // white on blue: the text is brighter
        {TextLook::Cga, 0x71, {true, false, false, false}},  // blue on grey
        {TextLook::Cga, 0x00, {false, false, false, true}},
        {TextLook::Cga, 0x77, {false, false, false, true}},
        {TextLook::BlackWhite, 0x07, {false, false, false, false}},
        {TextLook::BlackWhite, 0x17, {true, false, false, false}}, // any background is dark
        {TextLook::BlackWhite, 0x70, {true, false, false, false}},
        {TextLook::BlackWhite, 0x0F, {false, false, true, false}},
        {TextLook::Mda, 0x07, {false, false, false, false}},
        {TextLook::Mda, 0x01, {false, true, false, false}},
        {TextLook::Mda, 0x09, {false, true, true, false}},
        {TextLook::Mda, 0x70, {true, false, false, false}},
        {TextLook::Mda, 0x0F, {false, false, true, false}},
        {TextLook::Mda, 0x00, {false, false, false, true}},
        {TextLook::Mda, 0x88, {false, false, false, true}},
        {TextLook::Mda, 0x17, {false, false, false, false}}, // colour attributes: normal text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "look " << int(c.look) << " attribute " << std::hex << int(c.attr));
        EXPECT_EQ(front::StyleOf(c.look, c.attr), c.style);
    }
}

TEST_F(ScreenTest, StylesShowOnTheCell) {
    SetMode(machine::kVideoMda, 0x21);
    img_->text.cells[0][0] = 0x7041; // reverse A
    img_->text.cells[0][1] = 0x0141; // underlined A
    img_->text.cells[0][2] = 0x0041; // hidden A
    gfx::Plane p = Render();
    EXPECT_TRUE(ShowsGlyph(p, 0x0808, 1, 0, 0, 'A', true));
    for (int x = 8; x < 16; ++x)
        EXPECT_TRUE(Dark(p, x, 7)) << x;
    for (int y = 0; y < 8; ++y)
        for (int x = 16; x < 24; ++x)
            EXPECT_FALSE(Dark(p, x, y)) << x << "," << y;
}

TEST_F(ScreenTest, CursorIsTheBottomOfItsCell) {
    SetMode(machine::kVideoCga, 0x81); // 64 x 18 in 10 x 11 cells, one row down
    img_->text.row = 2;
    img_->text.col = 5;
    gfx::Plane off = Render(false), on = Render(true);
    EXPECT_EQ(DarkCount(off), 0);
    EXPECT_EQ(DarkCount(on), 2 * 10);
    const int top = 1 + 2 * 11;
    for (int x = 50; x < 60; ++x) {
        EXPECT_TRUE(Dark(on, x, top + 9));
        EXPECT_TRUE(Dark(on, x, top + 10));
    }
}

TEST_F(ScreenTest, NamesTheMode) {
    struct Case {
        uint8_t video_mode, zoom;
        const char* name;
    } cases[] = {
        {3, 0x03, "CGA 80x25"}, {2, 0x80, "b/w 64x18"}, {3, 0x85, "CGA 40x16"},
        {7, 0x07, "MDA 40x16"}, {7, 0x21, "MDA 80x25"}, {6, 0x03, "CGA 80x25"},
        {6, 0x80, "CGA 64x18"},
    };
    for (const Case& c : cases) {
        SetMode(c.video_mode, c.zoom);
        EXPECT_EQ(front::ScreenName(*img_), c.name);
    }
}

} // namespace

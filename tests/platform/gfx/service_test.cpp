#include "platform/gfx/service.h"

#include "platform/gfx/fonts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using gfx::kHeight;
using gfx::kWidth;

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&plane_, 0, sizeof plane_);
        gfx::ResetState(state_);
    }

    pc::Regs Call(uint8_t ah, uint8_t al = 0, int cx = 0, int dx = 0, int si = 0, int di = 0,
                  void* esdi = nullptr, int bp = 0) {
        pc::Regs r;
        r.ax = pc::Word(ah, al);
        r.cx = static_cast<uint16_t>(cx);
        r.dx = static_cast<uint16_t>(dx);
        r.si = static_cast<uint16_t>(si);
        r.di = static_cast<uint16_t>(di);
        r.bp = static_cast<uint16_t>(bp);
        r.esdi = esdi;
        gfx::Service(plane_, state_, r);
        return r;
    }
    void Pos(int x, int y) { Call(0x08, 0, x, y); }
    void Color(int c) { Call(0x09, static_cast<uint8_t>(c)); }
    void Rule(int rule) { Call(0x0A, static_cast<uint8_t>(rule)); }
    void LineType(int t) { Call(0x0B, 0, t); }
    void Rect(int x1, int y1, int x2, int y2, int fill) {
        Pos(x1, y1);
        Call(0x05, static_cast<uint8_t>(fill), x2, y2);
    }
    void Line(int x1, int y1, int x2, int y2) {
        Pos(x1, y1);
        Call(0x06, 0, x2, y2);
    }
    void Clip(int x1, int y1, int x2, int y2) { Call(0x04, 0, x1, y1, x2, y2); }
    void Text(int x, int y, const std::string& s) {
        Call(0x0F, 0, x, y, 0, 0, const_cast<char*>(s.c_str()));
    }
    std::vector<uint8_t> GetImage(int x1, int y1, int x2, int y2) {
        std::vector<uint8_t> buf(8 + (x2 - x1 + 8) / 8 * (y2 - y1 + 1), 0xEE);
        Call(0x0D, 0, x1, y1, x2, 0, buf.data(), y2);
        return buf;
    }
    void PutImage(int x, int y, int rule, std::vector<uint8_t>& img) {
        Call(0x0E, static_cast<uint8_t>(rule), x, y, 0, 0, img.data());
    }
    void SelectFont(uint16_t id) {
        pc::Regs a = Call(0x10, 0, id);
        pc::Regs r;
        r.ax = 0x1100;
        r.es = a.dx;
        r.di = a.ax;
        gfx::Service(plane_, state_, r);
    }

    bool Px(int x, int y) const { return plane_.rows[y][x >> 3] & (0x80 >> (x & 7)); }
    void SetPx(int x, int y) { plane_.rows[y][x >> 3] |= 0x80 >> (x & 7); }
    int Count(int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += Px(x, y);
        return n;
    }
    int CountAll() const { return Count(0, 0, kWidth - 1, kHeight - 1); }
    // Pixels set outside the rectangle.
    int Outside(int x1, int y1, int x2, int y2) const { return CountAll() - Count(x1, y1, x2, y2); }

    gfx::Plane plane_;
    gfx::State state_;
};

TEST_F(GfxTest, SolidRectangleCoversBothCornersInclusive) {
    Rect(10, 20, 17, 29, 1);
    EXPECT_EQ(Count(10, 20, 17, 29), 8 * 10);
    EXPECT_EQ(Outside(10, 20, 17, 29), 0);
    // The corners may come in either order.
    SetUp();
    Rect(17, 29, 10, 20, 1);
    EXPECT_EQ(Count(10, 20, 17, 29), 80);
}

TEST_F(GfxTest, OutlineDrawsEachEdgePixelOnceEvenUnderExclusiveOr) {
    struct Case {
        int x1, y1, x2, y2, pixels;
    };
    const Case cases[] = {
        {5, 5, 14, 9, 2 * 10 + 2 * 5 - 4},
        {5, 5, 5, 9, 5},   // one column
        {5, 5, 14, 5, 10}, // one row
        {5, 5, 5, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        SetUp();
        Rule(3);
        Rect(c.x1, c.y1, c.x2, c.y2, 0);
        EXPECT_EQ(CountAll(), c.pixels);
        EXPECT_EQ(Count(c.x1 + 1, c.y1 + 1, c.x2 - 1, c.y2 - 1), 0);
        Rect(c.x1, c.y1, c.x2, c.y2, 0);
        EXPECT_EQ(CountAll(), 0);
    }
}

TEST_F(GfxTest, PatternFillDrawsTheMaskAlignedToThePlane) {
    uint8_t mask[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    Call(0x01, 0, 0, 0, 0, 0, mask);
    Rect(3, 3, 12, 10, 2);
    for (int y = 3; y <= 10; ++y)
        for (int x = 3; x <= 12; ++x)
            EXPECT_EQ(Px(x, y), (x + y) % 2 == 1) << x << "," << y;
    EXPECT_EQ(Outside(3, 3, 12, 10), 0);
    // Cleared mask bits leave the screen as it was.
    SetUp();
    Rect(0, 0, 15, 7, 1);
    Color(0);
    Call(0x01, 0, 0, 0, 0, 0, mask);
    Rect(0, 0, 15, 7, 2);
    EXPECT_EQ(Count(0, 0, 15, 7), 64);
    // An all-zero mask draws nothing.
    uint8_t none[8] = {};
    Color(1);
    Call(0x01, 0, 0, 0, 0, 0, none);
    Rect(20, 0, 40, 10, 2);
    EXPECT_EQ(Count(20, 0, 40, 10), 0);
}

TEST_F(GfxTest, LineTypePatternRepeatsFromTheFirstPixel) {
    struct Case {
        uint16_t type;
        std::string row; // pixels 0..19 of the line
    };
    const Case cases[] = {
        {0xFFFF, "####################"}, {0xAAAA, "#.#.#.#.#.#.#.#.#.#."},
        {0x5555, ".#.#.#.#.#.#.#.#.#.#"}, {0xF000, "####............####"},
        {0x0000, "...................."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        LineType(c.type);
        Line(100, 50, 119, 50);
        std::string got;
        for (int x = 100; x <= 119; ++x)
            got += Px(x, 50) ? '#' : '.';
        EXPECT_EQ(got, c.row);
        EXPECT_EQ(Outside(100, 50, 119, 50), 0);
    }
}

TEST_F(GfxTest, LinesIncludeBothEndsAndOneLinePixelPerStep) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {0, 0, 9, 3}, {9, 3, 0, 0}, {4, 0, 6, 12}, {20, 20, 10, 30}, {7, 7, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        SetUp();
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(Px(c.x1, c.y1));
        EXPECT_TRUE(Px(c.x2, c.y2));
        EXPECT_EQ(CountAll(), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1);
        EXPECT_EQ(state_.x, c.x2);
        EXPECT_EQ(state_.y, c.y2);
    }
}

TEST_F(GfxTest, RulesCombineTheColourWithTheScreen) {
    struct Case {
        int rule, color;
        bool before, after;
    };
    const Case cases[] = {
        {0, 1, false, true},  {0, 0, true, false}, {1, 0, true, false}, {1, 1, true, true},
        {1, 1, false, false}, {2, 1, false, true}, {2, 0, true, true},  {3, 1, true, false},
        {3, 1, false, true},  {3, 0, true, true},  {8, 1, false, true}, {8, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rule " << c.rule << " colour " << c.color << " on " << c.before);
        SetUp();
        if (c.before) SetPx(30, 30);
        Rule(c.rule);
        Color(c.color);
        Call(0x07, 0, 30, 30);
        EXPECT_EQ(Px(30, 30), c.after);
    }
    // An unknown rule leaves the one in force.
    Rule(3);
    Rule(5);
    EXPECT_EQ(state_.rule, 3);
}

TEST_F(GfxTest, DrawingIsClippedAtThePlaneEdges) {
    Rect(-50, -50, 5, 5, 1);
    EXPECT_EQ(CountAll(), 36);
    Rect(630, 190, 2000, 3000, 1);
    EXPECT_EQ(Count(630, 190, 639, 199), 100);
    SetUp();
    Rect(-32768, -32768, 32767, 32767, 0); // the outline lies wholly off the plane
    EXPECT_EQ(CountAll(), 0);
    Line(-32768, -1000, 32767, 1000); // crosses the plane
    EXPECT_GT(CountAll(), 0);
    SetUp();
    Call(0x07, 0, 640, 0);
    Call(0x07, 0, 0, 200);
    Call(0x07, 0, -1, -1);
    EXPECT_EQ(CountAll(), 0);
    SelectFont(0x100C);
    Text(632, 195, "WW");
    Text(-12, -6, "WW");
    EXPECT_GT(Count(632, 195, 639, 199), 0);
    EXPECT_GT(Count(0, 0, 19, 5), 0);
}

TEST_F(GfxTest, ClipRectangleLimitsEveryKindOfDrawing) {
    Clip(100, 50, 109, 59);
    Rect(0, 0, 639, 199, 1);
    EXPECT_EQ(CountAll(), 100);
    EXPECT_EQ(Count(100, 50, 109, 59), 100);
    SetUp();
    Clip(109, 59, 100, 50); // corners in either order
    Line(0, 55, 639, 55);
    Call(0x07, 0, 99, 50);
    Text(90, 50, "XXXXX");
    std::vector<uint8_t> img(8 + 4 * 40, 0xFF);
    const int16_t hdr[4] = {1, 1, 32, 40};
    std::memcpy(img.data(), hdr, 8);
    PutImage(95, 45, 0, img);
    EXPECT_EQ(Outside(100, 50, 109, 59), 0);
    EXPECT_EQ(Count(100, 50, 109, 59), 100);
    // A clip reaching off the plane is cut to the plane.
    SetUp();
    Clip(-100, -100, 1000, 1000);
    Rect(-5, -5, 700, 300, 1);
    EXPECT_EQ(CountAll(), kWidth * kHeight);
    // Clearing the clip rectangle brings back the whole plane.
    SetUp();
    Clip(0, 0, 0, 0);
    Clip(0, 0, 639, 199);
    Rect(0, 0, 639, 199, 1);
    EXPECT_EQ(CountAll(), kWidth * kHeight);
}

TEST_F(GfxTest, GetImageWritesHeaderAndRowsTopBitFirst) {
    SetPx(31, 190);
    SetPx(639, 199);
    SetPx(32 + 8, 191);
    std::vector<uint8_t> img = GetImage(31, 190, 639, 199);
    ASSERT_EQ(img.size(), 778u);
    int16_t hdr[4];
    std::memcpy(hdr, img.data(), 8);
    EXPECT_EQ(hdr[0], 1);
    EXPECT_EQ(hdr[1], 1);
    EXPECT_EQ(hdr[2], 609);
    EXPECT_EQ(hdr[3], 10);
    EXPECT_EQ(img[8], 0x80);               // (31,190): first pixel of row 0
    EXPECT_EQ(img[8 + 77 + 1], 0x40);      // (40,191): pixel 9 of row 1
    EXPECT_EQ(img[8 + 9 * 77 + 76], 0x80); // (639,199): pixel 608, top bit of the last byte
    EXPECT_EQ(img.back(), 0x80);
    // Pixels off the plane read as clear; a one-pixel-wide image uses the top bit.
    SetUp();
    SetPx(0, 0);
    std::vector<uint8_t> edge = GetImage(-1, -1, 0, 0);
    EXPECT_EQ(edge[8], 0x00);
    EXPECT_EQ(edge[9], 0x40);
    std::vector<uint8_t> thin = GetImage(0, 0, 0, 1);
    EXPECT_EQ(thin[8], 0x80);
    EXPECT_EQ(thin[9], 0x00);
}

TEST_F(GfxTest, PutImageRestoresAreaAndExclusiveOrTwiceIsTheIdentity) {
    for (int i = 0; i < 400; ++i)
        SetPx((i * 37) % kWidth, (i * 13) % kHeight);
    const gfx::Plane before = plane_;
    std::vector<uint8_t> img = GetImage(31, 190, 639, 199);
    Rect(0, 180, 639, 199, 1);
    PutImage(31, 190, 0, img);
    EXPECT_EQ(Count(0, 180, 30, 199), 31 * 20); // beside the image it stays as drawn
    EXPECT_EQ(Count(31, 180, 639, 189), 609 * 10);
    for (int y = 190; y <= 199; ++y)
        for (int x = 31; x < kWidth; ++x) {
            ASSERT_EQ(Px(x, y), (before.rows[y][x >> 3] & (0x80 >> (x & 7))) != 0) << x << "," << y;
        }

    plane_ = before;
    std::vector<uint8_t> icon = GetImage(5, 5, 49, 35); // 45 x 31: 6 bytes a row
    EXPECT_EQ(icon.size(), 194u);
    PutImage(300, 100, 3, icon);
    PutImage(300, 100, 3, icon);
    EXPECT_EQ(std::memcmp(&plane_, &before, sizeof plane_), 0);
    // Partly off the plane: only the visible part is drawn.
    PutImage(620, 190, 3, icon);
    PutImage(620, 190, 3, icon);
    PutImage(-20, -20, 3, icon);
    PutImage(-20, -20, 3, icon);
    EXPECT_EQ(std::memcmp(&plane_, &before, sizeof plane_), 0);
}

TEST_F(GfxTest, PutImageCombinesByRuleAndIgnoresTheColour) {
    std::vector<uint8_t> img(8 + 1, 0);
    const int16_t hdr[4] = {1, 1, 4, 1};
    std::memcpy(img.data(), hdr, 8);
    img[8] = 0xAF; // pixels 1010, the low nibble lies beyond the width
    struct Case {
        int rule;
        uint8_t screen, after; // four pixels, top bits
    };
    const Case cases[] = {
        {0, 0xF0, 0xA0},
        {1, 0xC0, 0x80},
        {2, 0x50, 0xF0},
        {3, 0xF0, 0x50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        Color(0);
        plane_.rows[7][1] = c.screen;
        PutImage(8, 7, c.rule, img);
        EXPECT_EQ(plane_.rows[7][1], c.after);
        EXPECT_EQ(CountAll(), __builtin_popcount(c.after));
    }
}

TEST_F(GfxTest, TextRulesAndCellAdvance) {
    struct Case {
        uint16_t font;
        int width, height;
    };
    const Case cases[] = {{0x0808, 8, 8}, {0x0A0B, 10, 11}, {0x100C, 16, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        SetUp();
        SelectFont(c.font);
        EXPECT_EQ(state_.font, c.font);
        Text(100, 40, "AB");
        EXPECT_GT(Count(100, 40, 100 + c.width - 1, 40 + c.height - 1), 0);
        EXPECT_GT(Count(100 + c.width, 40, 100 + 2 * c.width - 1, 40 + c.height - 1), 0);
        EXPECT_EQ(Outside(100, 40, 100 + 2 * c.width - 1, 40 + c.height - 1), 0);
        const int ink = CountAll();

        // Opaque text fills the cells: ink in the colour, the rest in the other.
        SetUp();
        SelectFont(c.font);
        Color(0);
        Rule(8);
        Text(100, 40, "AB");
        EXPECT_EQ(Count(100, 40, 100 + 2 * c.width - 1, 40 + c.height - 1),
                  2 * c.width * c.height - ink);
        EXPECT_EQ(CountAll(), 2 * c.width * c.height - ink);

        // Exclusive or on a dark box shows the text light, and twice undoes it.
        SetUp();
        SelectFont(c.font);
        Rect(90, 30, 200, 60, 1);
        const gfx::Plane box = plane_;
        Rule(3);
        Text(100, 40, "AB");
        EXPECT_EQ(Count(90, 30, 200, 60), 111 * 31 - ink);
        Text(100, 40, "AB");
        EXPECT_EQ(std::memcmp(&plane_, &box, sizeof box), 0);
    }
    SetUp();
    Text(0, 0, "");
    EXPECT_EQ(CountAll(), 0);
}

TEST_F(GfxTest, FontAddressesAnswerThePresenceTestAndRejectUnknownOnes) {
    pc::Regs r = Call(0x10, 0, 0x0A0B);
    EXPECT_EQ(r.ax, gfx::kFontOffset);
    EXPECT_EQ(r.ax, 0x0008);
    std::set<uint16_t> segments;
    for (uint16_t id : {0x0808, 0x0A0B, 0x100C})
        segments.insert(Call(0x10, 0, id).dx);
    EXPECT_EQ(segments.size(), 3u);
    r = Call(0x10, 0, 0x0C0C);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.dx, 0);

    SelectFont(0x100C);
    EXPECT_EQ(state_.font, 0x100C);
    SelectFont(0x0C0C); // no such font: the current one stays
    EXPECT_EQ(state_.font, 0x100C);
    pc::Regs bad;
    bad.ax = 0x1100;
    bad.es = Call(0x10, 0, 0x0808).dx;
    bad.di = 0x0010;
    gfx::Service(plane_, state_, bad);
    EXPECT_EQ(state_.font, 0x100C);
}

TEST_F(GfxTest, EveryFontHasDistinctPrintableGlyphsInsideItsCell) {
    for (uint16_t id : {0x0808, 0x0A0B, 0x100C}) {
        SCOPED_TRACE(id);
        const gfx::Font* f = gfx::FindFont(id);
        ASSERT_NE(f, nullptr);
        auto glyph = [&](int code) {
            return std::vector<uint16_t>(f->rows + code * f->height,
                                         f->rows + (code + 1) * f->height);
        };
        const uint16_t outside = static_cast<uint16_t>(0xFFFF >> f->width);
        std::set<std::vector<uint16_t>> seen;
        for (int code = 0; code < 256; ++code) {
            for (uint16_t row : glyph(code))
                EXPECT_EQ(row & outside, 0) << code;
            if (code > 0x20 && code < 0x7F) {
                EXPECT_TRUE(seen.insert(glyph(code)).second) << code;
            }
        }
        // Blank codes, and the launcher's pointer signs that must show.
        EXPECT_EQ(glyph(0x20), std::vector<uint16_t>(f->height, 0));
        EXPECT_EQ(glyph(0x00), std::vector<uint16_t>(f->height, 0));
        for (int code : {0x0F, 0x10, 0x12})
            EXPECT_NE(glyph(code), std::vector<uint16_t>(f->height, 0));
        // The signs of the control codes are code page 437's, each its own:
        // the triangles are not the arrows.
        std::set<std::vector<uint16_t>> signs;
        for (int code = 0x01; code < 0x20; ++code)
            EXPECT_TRUE(signs.insert(glyph(code)).second) << code;
        // 10h, the pointer, is a solid triangle pointing right: every inked
        // row one run of pixels from the same left edge, longest midway.
        int left = -1, widest = 0, widest_row = -1, first = -1, last = -1;
        for (int y = 0; y < f->height; ++y) {
            const uint16_t row = glyph(0x10)[y];
            if (row == 0) continue;
            const int lead = std::countl_zero(row), run = std::countl_one(uint16_t(row << lead));
            EXPECT_EQ(uint16_t(row << lead << run), 0) << "row " << y << " is no single run";
            if (left < 0) left = lead;
            EXPECT_EQ(lead, left) << "row " << y;
            if (run > widest) widest = run, widest_row = y;
            if (first < 0) first = y;
            last = y;
        }
        EXPECT_GE(widest, 3);
        EXPECT_GT(widest_row, first);
        EXPECT_LT(widest_row, last);
    }
}

TEST_F(GfxTest, ScrollMovesContentsAndFillsTheVacatedStrip) {
    // A marker row/column inside a 20 x 20 box at (100,100).
    struct Case {
        uint8_t direction;
        int mx, my;             // where the marker pixel ends up
        int sx1, sy1, sx2, sy2; // the vacated strip
    };
    const Case cases[] = {
        {2, 110, 107, 100, 117, 119, 119},
        {3, 110, 113, 100, 100, 119, 102},
        {0, 107, 110, 117, 100, 119, 119},
        {1, 113, 110, 100, 100, 102, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        SetUp();
        SetPx(110, 110);
        SetPx(50, 50); // outside the box: untouched
        Pos(100, 100);
        Call(0x12, c.direction, 119, 119, 1, 3);
        EXPECT_TRUE(Px(c.mx, c.my));
        EXPECT_TRUE(Px(50, 50));
        EXPECT_EQ(Count(c.sx1, c.sy1, c.sx2, c.sy2), (c.sx2 - c.sx1 + 1) * (c.sy2 - c.sy1 + 1));
        EXPECT_EQ(CountAll(), 2 + (c.sx2 - c.sx1 + 1) * (c.sy2 - c.sy1 + 1));
    }
    // A distance beyond the box clears it all; an unknown direction does nothing.
    SetUp();
    SetPx(110, 110);
    Pos(100, 100);
    Call(0x12, 7, 119, 119, 0, 4);
    EXPECT_TRUE(Px(110, 110));
    Call(0x12, 2, 119, 119, 0, 0xFFFF);
    EXPECT_EQ(CountAll(), 0);
    // Scrolling stays inside the clip rectangle and the plane.
    SetUp();
    Clip(0, 0, 9, 9);
    Pos(-100, -100);
    Call(0x12, 3, 1000, 1000, 1, 2);
    EXPECT_EQ(CountAll(), 20);
}

TEST_F(GfxTest, StateCallsRecordTheirValues) {
    Pos(-3, 77);
    EXPECT_EQ(state_.x, -3);
    EXPECT_EQ(state_.y, 77);
    Color(0);
    EXPECT_EQ(state_.color, 0);
    LineType(0x1234);
    EXPECT_EQ(state_.line_type, 0x1234);
    Rect(1, 2, 30, 40, 1);
    EXPECT_EQ(state_.x, 30);
    EXPECT_EQ(state_.y, 40);
    Text(5, 6, "x");
    Call(0x07, 0, 9, 9);
    EXPECT_EQ(state_.x, 30);
    gfx::ResetState(state_);
    EXPECT_EQ(state_.font, 0x0A0B);
    EXPECT_EQ(state_.color, 1);
    EXPECT_EQ(state_.clip_x2, 639);
    EXPECT_EQ(state_.clip_y2, 199);
}

} // namespace

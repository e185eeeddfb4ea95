// The canvas draws eight pixels at a time; here it is held against the
// drawing defined pixel by pixel, for random shapes, images and texts under
// every rule, colour, mask and clip rectangle, at the plane's edges too.
#include "platform/gfx/raster.h"

#include "platform/gfx/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace gfx;

// One pixel at a time, as the services are defined.
class Model {
  public:
    Model(Plane& plane, const State& state) : plane_(plane), state_(state) {
        clip_ = {std::max(0, int{state.clip_x1}), std::max(0, int{state.clip_y1}),
                 std::min(kWidth - 1, int{state.clip_x2}),
                 std::min(kHeight - 1, int{state.clip_y2})};
    }
    bool Get(int x, int y) const {
        if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return false;
        return plane_.rows[y][x >> 3] & (0x80 >> (x & 7));
    }
    void Plot(int x, int y, bool value, uint8_t rule) {
        if (x < clip_.x1 || x > clip_.x2 || y < clip_.y1 || y > clip_.y2) return;
        const bool old = Get(x, y);
        const bool on = rule == kRuleAnd   ? old && value
                        : rule == kRuleOr  ? old || value
                        : rule == kRuleXor ? old != value
                                           : value;
        uint8_t& byte = plane_.rows[y][x >> 3];
        byte = on ? byte | (0x80 >> (x & 7)) : byte & ~(0x80 >> (x & 7));
    }
    void Fill(const Box& r, uint8_t fill) {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (fill == kFillSolid || (state_.mask[y & 7] & (0x80 >> (x & 7))))
                    Plot(x, y, state_.color, state_.rule);
    }
    // Clockwise from the top left, each pixel once, the line type's bits in turn.
    void Outline(const Box& r) {
        unsigned i = 0;
        auto dot = [&](int x, int y) {
            if (state_.line_type & (0x8000 >> (i++ & 15))) Plot(x, y, state_.color, state_.rule);
        };
        for (int x = r.x1; x <= r.x2; ++x)
            dot(x, r.y1);
        if (r.y1 == r.y2) return;
        for (int y = r.y1 + 1; y <= r.y2; ++y)
            dot(r.x2, y);
        if (r.x1 == r.x2) return;
        for (int x = r.x2 - 1; x >= r.x1; --x)
            dot(x, r.y2);
        for (int y = r.y2 - 1; y > r.y1; --y)
            dot(r.x1, y);
    }
    void Put(int x, int y, uint8_t rule, const std::vector<uint8_t>& image) {
        ImageHeader h;
        std::memcpy(&h, image.data(), sizeof h);
        const int stride = ImageRowBytes(h.width);
        for (int r = 0; r < h.depth; ++r)
            for (int c = 0; c < h.width; ++c)
                Plot(x + c, y + r, image[sizeof h + r * stride + c / 8] & (0x80 >> (c & 7)), rule);
    }
    std::vector<uint8_t> GetRows(const Box& r) const {
        const int stride = ImageRowBytes(r.x2 - r.x1 + 1);
        std::vector<uint8_t> rows(static_cast<size_t>(stride * (r.y2 - r.y1 + 1)), 0);
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (Get(x, y))
                    rows[(y - r.y1) * stride + (x - r.x1) / 8] |= 0x80 >> ((x - r.x1) & 7);
        return rows;
    }
    void Text(int x, int y, const std::string& s) {
        const Font* font = FindFont(state_.font);
        for (unsigned char ch : s) {
            const uint16_t* rows = font->rows + ch * font->height;
            for (int r = 0; r < font->height; ++r)
                for (int c = 0; c < font->width; ++c) {
                    const bool ink = rows[r] & (0x8000 >> c);
                    if (state_.rule == kRuleOpaqueText)
                        Plot(x + c, y + r, ink == (state_.color != 0), kRuleReplace);
                    else if (ink)
                        Plot(x + c, y + r, state_.color, state_.rule);
                }
            x += font->width;
        }
    }

  private:
    Plane& plane_;
    const State& state_;
    Box clip_;
};

TEST(RasterTest, EightAtATimeDrawsWhatPixelByPixelDraws) {
    std::mt19937 random(20240611);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const uint8_t rules[] = {kRuleReplace, kRuleAnd, kRuleOr, kRuleXor, kRuleOpaqueText};
    const uint16_t fonts[] = {0x0808, 0x0A0B, 0x100C};
    Plane plane, expected;
    for (auto& row : plane.rows)
        for (auto& byte : row)
            byte = static_cast<uint8_t>(any(0, 255));
    for (int round = 0; round < 3000; ++round) {
        State state{};
        state.color = static_cast<uint8_t>(any(0, 1));
        state.rule = rules[any(0, 4)];
        for (auto& m : state.mask)
            m = static_cast<uint8_t>(any(0, 255));
        state.font = fonts[any(0, 2)];
        state.line_type = static_cast<uint16_t>(any(0, 1) ? 0xFFFF : any(0, 0xFFFF));
        // Mostly the whole plane; sometimes a clip rectangle, partly off it.
        const bool clipped = any(0, 2) == 0;
        state.clip_x1 = static_cast<int16_t>(clipped ? any(-20, 600) : 0);
        state.clip_y1 = static_cast<int16_t>(clipped ? any(-20, 190) : 0);
        state.clip_x2 = static_cast<int16_t>(clipped ? any(state.clip_x1, 700) : kWidth - 1);
        state.clip_y2 = static_cast<int16_t>(clipped ? any(state.clip_y1, 230) : kHeight - 1);
        expected = plane;
        Canvas canvas(plane, state);
        Model model(expected, state);
        const int x = any(-40, 660), y = any(-20, 215), w = any(1, 200), d = any(1, 40);
        const int kind = any(0, 4);
        std::string what = "round " + std::to_string(round) + " kind " + std::to_string(kind) +
                           " at " + std::to_string(x) + "," + std::to_string(y) + " size " +
                           std::to_string(w) + "x" + std::to_string(d) + " rule " +
                           std::to_string(state.rule) + " colour " + std::to_string(state.color);
        SCOPED_TRACE(what);
        if (kind == 0) {
            const uint8_t fill = any(0, 1) ? kFillSolid : kFillPattern;
            canvas.Rectangle(x + w - 1, y + d - 1, x, y, fill); // corners in either order
            model.Fill(Span(x, y, x + w - 1, y + d - 1), fill);
        } else if (kind == 1) {
            const uint8_t rule = rules[any(0, 4)];
            std::vector<uint8_t> image(sizeof(ImageHeader) + ImageRowBytes(w) * d);
            const ImageHeader h{1, 1, static_cast<int16_t>(w), static_cast<int16_t>(d)};
            std::memcpy(image.data(), &h, sizeof h);
            for (size_t i = sizeof h; i < image.size(); ++i)
                image[i] = static_cast<uint8_t>(any(0, 255));
            canvas.PutImage(x, y, rule, image.data());
            model.Put(x, y, rule, image);
        } else if (kind == 2) {
            // Now and then blanks alone, which opaque text fills at once.
            const bool blanks = any(0, 3) == 0;
            std::string text;
            for (int i = any(1, 30); i > 0; --i)
                text += blanks ? ' ' : static_cast<char>(any(1, 255));
            canvas.Text(x, y, text.c_str());
            model.Text(x, y, text);
        } else if (kind == 3) {
            canvas.Rectangle(x, y + d - 1, x + w - 1, y, kFillOutline);
            model.Outline(Span(x, y, x + w - 1, y + d - 1));
        } else {
            const Box area{x, y, x + w - 1, y + d - 1};
            std::vector<uint8_t> image(sizeof(ImageHeader) + ImageRowBytes(w) * d, 0xEE);
            ASSERT_TRUE(canvas.GetImage(area.x1, area.y1, area.x2, area.y2, image.data()));
            EXPECT_EQ(std::vector<uint8_t>(image.begin() + sizeof(ImageHeader), image.end()),
                      model.GetRows(area));
        }
        ASSERT_EQ(std::memcmp(&plane, &expected, sizeof plane), 0);
    }
}

} // namespace

// Images up to a word of plane bytes wide (icons, menu arrows), at every
// bit offset, cut by the clip rectangle on either side or not at all: every
// source byte a row of the plane can take is taken.
TEST(RasterTest, NarrowImagesAtEveryBitOffsetDrawWhatPixelByPixelDraws) {
    std::mt19937 random(20270104);
    Plane plane, expected;
    for (auto& row : plane.rows)
        for (auto& byte : row)
            byte = static_cast<uint8_t>(random());
    const int widths[] = {1, 7, 8, 9, 45, 56, 57, 63, 64, 65, 72};
    const struct {
        int left, right; // clip edges from the image's own, in pixels
    } cuts[] = {{0, 0}, {3, 0}, {0, 5}, {9, 9}, {-4, -4}};
    for (const uint8_t rule : {kRuleReplace, kRuleAnd, kRuleOr, kRuleXor})
        for (const int w : widths)
            for (int x = 40; x < 56; ++x)
                for (const auto& cut : cuts) {
                    SCOPED_TRACE("width " + std::to_string(w) + " at " + std::to_string(x) +
                                 " cut " + std::to_string(cut.left) + "," +
                                 std::to_string(cut.right) + " rule " + std::to_string(rule));
                    constexpr int kDepth = 3, kY = 50;
                    std::vector<uint8_t> image(sizeof(ImageHeader) + ImageRowBytes(w) * kDepth);
                    const ImageHeader h{1, 1, static_cast<int16_t>(w), kDepth};
                    std::memcpy(image.data(), &h, sizeof h);
                    for (size_t i = sizeof h; i < image.size(); ++i)
                        image[i] = static_cast<uint8_t>(random());
                    State state{};
                    state.clip_x1 = static_cast<int16_t>(x + cut.left);
                    state.clip_x2 = static_cast<int16_t>(x + w - 1 - cut.right);
                    state.clip_y2 = kHeight - 1;
                    expected = plane;
                    Canvas(plane, state).PutImage(x, kY, rule, image.data());
                    Model(expected, state).Put(x, kY, rule, image);
                    ASSERT_EQ(std::memcmp(&plane, &expected, sizeof plane), 0);
                }
}

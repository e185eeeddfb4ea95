// Drawing on the plane with the services' state: colour, rule, line type,
// fill mask, font and clip rectangle. Every write is clipped to the clip
// rectangle and the plane, so no coordinate can reach outside the plane.
#pragma once

#include "platform/gfx/fonts.h"
#include "platform/gfx/plane.h"

#include <cstdint>

namespace gfx {

// Rules: how a drawn pixel combines with the screen.
inline constexpr uint8_t kRuleReplace = 0;
inline constexpr uint8_t kRuleAnd = 1;
inline constexpr uint8_t kRuleOr = 2;
inline constexpr uint8_t kRuleXor = 3;
inline constexpr uint8_t kRuleOpaqueText = 8; // outside text it replaces

bool KnownRule(uint8_t rule);

inline constexpr uint8_t kFillOutline = 0;
inline constexpr uint8_t kFillSolid = 1;
inline constexpr uint8_t kFillPattern = 2;

// Scroll directions.
inline constexpr uint8_t kScrollLeft = 0;
inline constexpr uint8_t kScrollRight = 1;
inline constexpr uint8_t kScrollUp = 2;
inline constexpr uint8_t kScrollDown = 3;

// The image header of get and put image: planes, bits per pixel, width and
// depth, then depth rows of (width + 7) / 8 bytes, the leftmost pixel in
// the top bit.
struct ImageHeader {
    int16_t planes, bits, width, depth;
};
static_assert(sizeof(ImageHeader) == 8);

inline int ImageRowBytes(int width) {
    return (width + 7) / 8;
}

// An inclusive rectangle; empty when x1 > x2 or y1 > y2.
struct Box {
    int x1, y1, x2, y2;
    bool Empty() const { return x1 > x2 || y1 > y2; }
};

// The two corners in either order.
Box Span(int xa, int ya, int xb, int yb);

class Canvas {
  public:
    Canvas(Plane& plane, const State& state);

    void Point(int x, int y);
    // The line type's pattern starts afresh at (x1, y1).
    void Line(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2, uint8_t fill);
    void Text(int x, int y, const char* s);
    // Copies the area into an image at `out`; pixels off the plane read 0.
    // Returns false for an empty area (nothing is written then).
    bool GetImage(int x1, int y1, int x2, int y2, uint8_t* out) const;
    void PutImage(int x, int y, uint8_t rule, const uint8_t* image);
    void Scroll(uint8_t direction, int distance, bool color, int x1, int y1, int x2, int y2);

  private:
    bool Get(int x, int y) const; // false outside the plane
    // Draws one pixel with `value` (the colour, an image bit) under `rule`.
    void Plot(int x, int y, bool value, uint8_t rule);
    // What a row of source bits draws: its bits as the values of the pixels,
    // its set bits in the colour, or the colour where a bit is set and the
    // other colour where it is clear.
    enum class RowUse { kValues, kInk, kInkIsColor };
    // Draws pixels xa..xb of row y, eight at a time, from a row of `bytes`
    // source bytes whose first bit lies at x = sx; clipped.
    void PutRow(int y, int xa, int xb, const uint8_t* src, int bytes, int sx, RowUse use,
                uint8_t rule);
    void Set(int x, int y, bool on);
    // A solid or patterned fill of r with the colour and rule; clipped.
    void Fill(const Box& r, uint8_t fill);
    bool Visible(int x, int y) const;

    Plane& plane_;
    const State& state_;
    Box clip_; // the clip rectangle within the plane
};

} // namespace gfx

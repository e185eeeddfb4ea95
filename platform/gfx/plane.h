// The 640 x 200 two-colour graphics plane and the graphics services' own
// drawing state. Both live in the machine image, so every program of one
// palmtop draws on the same screen, as on the real machine.
#pragma once

#include <cstdint>
#include <type_traits>

namespace gfx {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 200;
inline constexpr int kRowBytes = kWidth / 8;

// One bit per pixel, rows top first, the most significant bit of a byte is
// the leftmost pixel; a set bit is a dark pixel (colour 1).
struct Plane {
    uint8_t rows[kHeight][kRowBytes];
};

// What the services remember between calls: position, colour, rule, line
// type, fill mask, clip rectangle and the selected font.
struct State {
    int16_t x, y;
    uint8_t color, rule;
    uint16_t line_type;
    uint8_t mask[8];
    int16_t clip_x1, clip_y1, clip_x2, clip_y2;
    uint16_t font;
    uint16_t reserved[19];
};

static_assert(std::is_trivially_copyable_v<Plane> && sizeof(Plane) == 16000);
static_assert(std::is_trivially_copyable_v<State> && sizeof(State) == 64);

} // namespace gfx

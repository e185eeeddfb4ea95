// Screenshots: the graphics plane as a PNG file, light pixels white and dark
// pixels black, or in the colours of the window's LCD.
#pragma once

#include "platform/gfx/plane.h"

#include <cstdint>
#include <string>

namespace front {

// The two colours of a picture of the display, red, green and blue.
struct Colours {
    uint8_t light[3], dark[3];
};
inline constexpr Colours kBlackOnWhite{{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}};
// The window's LCD: a light grey-green background with dark pixels.
inline constexpr Colours kLcd{{0xD4, 0xDC, 0xC4}, {0x14, 0x1C, 0x14}};

// Writes the plane, each pixel as a scale x scale square; false when the
// file cannot be written.
bool WritePng(const gfx::Plane& plane, const std::string& path, int scale = 1,
              const Colours& colours = kBlackOnWhite);

// Writes `levels` grey levels of `width` x `height` pixels (0 the light
// colour, levels - 1 the dark one, the others evenly between), a byte a
// pixel, rows top first.
bool WritePngLevels(const uint8_t* pixels, int width, int height, int levels,
                    const std::string& path, const Colours& colours = kBlackOnWhite);

} // namespace front

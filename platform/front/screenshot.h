// Screenshots of the palmtop's screen: the 640 x 200 graphics plane in
// graphics mode; in text mode the 80 x 25 text screen drawn with the 8 x 8
// font, which covers the same 640 x 200 pixels.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/image.h"

#include <string>

namespace front {

// What the screen shows now, as a plane (a set bit is a dark pixel).
void ScreenPlane(const machine::Image& image, gfx::Plane* plane);

// Writes the screen as a PNG file, one image pixel per screen pixel.
bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error);

} // namespace front

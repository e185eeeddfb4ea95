// Screenshots: the graphics plane as a PNG file, light pixels white and dark
// pixels black.
#pragma once

#include "platform/gfx/plane.h"

#include <string>

namespace front {

// Writes the plane, each pixel as a scale x scale square; false when the
// file cannot be written.
bool WritePng(const gfx::Plane& plane, const std::string& path, int scale = 1);

} // namespace front

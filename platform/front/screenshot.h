// Screenshots of the palmtop's screen: the 640 x 200 pixels the display
// shows (front/screen.h), the graphics plane or the text screen in the
// font of its mode.
#pragma once

#include "platform/front/png.h"
#include "platform/machine/image.h"

#include <string>

namespace front {

// Writes the screen as a PNG file, one image pixel per screen pixel.
bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error,
                const Colours& colours = kBlackOnWhite);

// The colours a screenshot look names ("bw", "lcd"); null for another name.
const Colours* ShotLook(const std::string& name);

} // namespace front

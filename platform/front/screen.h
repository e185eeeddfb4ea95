// What the palmtop's display shows: the graphics plane in graphics mode,
// otherwise the text screen drawn in the font of the zoom's text mode with
// the attributes of the video mode. The window and the screenshots draw
// from here, so both show the same screen.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/image.h"
#include "platform/machine/text_mode.h"

#include <cstdint>
#include <string>

namespace front {

// How one text cell's attribute byte shows on the two-colour display.
struct CellStyle {
    bool inverse = false;   // light character on a dark cell
    bool underline = false; // a dark line under the character
    bool bold = false;      // strokes one pixel wider
    bool hidden = false;    // the character does not show
    bool operator==(const CellStyle&) const = default;
};

CellStyle StyleOf(machine::TextLook look, uint8_t attribute);

// The display's pixels now. `cursor`: draw the text cursor (the window
// blinks it); graphics mode has none.
void RenderScreen(const machine::Image& image, bool cursor, gfx::Plane* out);

// The display mode as the palmtop's settings name it: "CGA 80x25",
// "b/w 64x18", "MDA 40x16"; in graphics, CGA with the zoom's text mode.
std::string ScreenName(const machine::Image& image);

} // namespace front

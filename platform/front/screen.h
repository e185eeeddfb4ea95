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
// blinks it); graphics mode has none. In modes 4 and 5 a pixel is dark
// where its grey is of the darker two.
void RenderScreen(const machine::Image& image, bool cursor, gfx::Plane* out);

// The display's grey level of every pixel: 0 the light background to 3 the
// darkest ink. Text and mode 6 give 0 and 3 only; modes 4 and 5 show their
// colours 0 to 3 as the four levels (CGA's palette register changes none),
// each of the 320 pixels of a row two of the display's wide.
inline constexpr uint8_t kShades = 4;
struct Shades {
    uint8_t px[gfx::kHeight][gfx::kWidth];
};
void RenderShades(const machine::Image& image, bool cursor, Shades* out);

// The display mode as the palmtop's settings name it: "CGA 80x25",
// "b/w 64x18", "MDA 40x16"; in graphics, CGA with the zoom's text mode.
std::string ScreenName(const machine::Image& image);

} // namespace front

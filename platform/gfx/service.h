// The palmtop graphics services behind interrupt 5Fh, over one plane and
// its state. The mode switch (function 00h) is the machine's, since it also
// sets the BIOS video mode byte; every other function is answered here.
//
// AH selects the function; coordinates are signed 16-bit:
//   01h mask      ES:DI = 8 pattern bytes
//   04h clip      CX, DX = x1, y1; SI, DI = x2, y2 (later drawing only inside)
//   05h rectangle AL = fill (0 outline, 1 solid, 2 mask); CX, DX = the corner
//                 opposite the current position
//   06h line      CX, DX = end, from the current position, with the line type
//   07h point     CX, DX
//   08h position  CX, DX
//   09h colour    AL = 0 or 1
//   0Ah rule      AL = 0 replace, 1 and, 2 or, 3 xor, 8 opaque text
//   0Bh line type CX = 16-bit pattern, bit 15 first
//   0Dh get image CX, DX = x1, y1; SI, BP = x2, y2; ES:DI = buffer
//   0Eh put image AL = rule; CX, DX = top left; ES:DI = image
//   0Fh text      CX, DX = top left of the first cell; ES:DI = text
//   10h font      CX = font id; answers DX:AX = the font's address
//   11h font      ES:DI = an address from 10h: makes that font current
//   12h scroll    AL = direction; CX, DX = the corner opposite the current
//                 position; SI = colour of the vacated strip; DI = distance
//
// Choices where the palmtop's own behaviour is not known here:
// - the position ends at the far corner after 05h and at the end of a line
//   after 06h, as a pen would; text and points leave it;
// - an unknown rule (0Ah) or fill style is ignored, as is a font id (10h
//   answers DX:AX = 0:0) or font address (11h) that names no font;
// - outside text, rule 8 replaces; text in rule 8 draws whole cells;
// - scroll directions 0 (left) and 1 (right) complete 2 (up) and 3 (down);
//   others do nothing;
// - get image of an empty rectangle writes nothing; pixels off the plane
//   read as 0.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/regs.h"

namespace gfx {

void Service(Plane& plane, State& state, pc::Regs& r);

// The state the services start with after a mode switch.
void ResetState(State& state);

} // namespace gfx

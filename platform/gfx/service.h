// The palmtop graphics services behind interrupt 5Fh, over one plane and
// its state. The mode switch (function 00h) is the machine's, since it also
// sets the BIOS video mode byte; every other function is answered here.
#pragma once

#include "platform/gfx/plane.h"
#include "platform/machine/regs.h"

namespace gfx {

void Service(Plane& plane, State& state, pc::Regs& r);

// The state the services start with after a mode switch.
void ResetState(State& state);

} // namespace gfx

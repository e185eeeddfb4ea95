#include "platform/gfx/service.h"

#include <cstring>

namespace gfx {

void ResetState(State& state) {
    std::memset(&state, 0, sizeof state);
    state.color = 1;
    state.line_type = 0xFFFF;
    state.clip_x2 = kWidth - 1;
    state.clip_y2 = kHeight - 1;
    state.font = 0x0A0B;
}

void Service(Plane&, State&, pc::Regs&) {}

} // namespace gfx

#include "demo/programs/conio.h"

#include "platform/machine/pc.h"
#include "platform/machine/text_mode.h"

#include <cstdio>

namespace conio {

constexpr uint16_t kBiosSeg = 0x0040, kZoom = 0x9F;

Size ScreenSize() {
    const machine::TextMode mode = machine::TextModeFor(pc::PeekB(kBiosSeg, kZoom));
    return {mode.cols, mode.rows};
}

uint16_t GetKey() {
    std::fflush(stdout);
    pc::Regs r;
    r.ax = 0x1000; // the enhanced read: every key of the palmtop
    pc::Int86(0x16, r);
    return r.ax;
}

void Put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void ClearScreen() {
    Put("\x1B[2J\x1B[1;1H");
}

void StartLine(int row) {
    char move[24];
    std::snprintf(move, sizeof move, "\x1B[%d;1H\x1B[K", row + 1);
    Put(move);
}

std::string Fit(std::string_view text, int width) {
    return std::string(text.substr(0, width > 0 ? static_cast<size_t>(width) : 0));
}

} // namespace conio

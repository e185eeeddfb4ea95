#include "toolkit/misc/palinit.h"

#include "toolkit/lograph/lograph.h"

#include "platform/dos/dos.h"
#include "platform/machine/graphics.h"
#include "platform/machine/hardware.h"
#include "platform/machine/pc.h"

#include <cstdio>
#include <cstdlib>

int16_t Palmtop;
int16_t CgaGraph;
const FARPTR IntVectors = {0x0000, 0x0000};

namespace {

constexpr uint8_t kIret = 0xCF;
constexpr char kCgaGraph[] = "CGAGRAPH";

// Runs the program that CGAGRAPH names, with its path as the only
// argument; whether it starts, and how it ends, does not matter.
bool RunCgaGraph() {
    const char* path = dos::Variable(kCgaGraph);
    if (!path) return false;
    int errorlevel;
    dos::Exec(path, "", nullptr, &errorlevel);
    return true;
}

FARPTR Vector(int n) {
    const uint16_t at = static_cast<uint16_t>(IntVectors.off + 4 * n);
    return {pc::PeekW(IntVectors.seg, at),
            pc::PeekW(IntVectors.seg, static_cast<uint16_t>(at + 2))};
}

bool Installed(int n) {
    const FARPTR v = Vector(n);
    if (v.off == 0 && v.seg == 0) return false;
    return pc::PeekB(v.seg, v.off) != kIret;
}

} // namespace

int PalInit(int Graphics) {
    if (Graphics && !Check5f() && RunCgaGraph()) CgaGraph = 1;
    Palmtop = static_cast<int16_t>(WhichHp());
    if (Graphics && !GraphMode()) return 0;
    SetColor(1);
    SetRule(0);
    SetLineType(0xFFFF);
    SelectFont(FONT_NORMAL);
    SetPos(0, 0);
    return 1;
}

void PalDeInit(int Text) {
    if (Text) TextMode();
    if (CgaGraph) RunCgaGraph();
}

int WhichHp() {
    pc::Regs r;
    CallInt(0x15, hw::kSvcIdentify, 0, 0, 0, &r);
    if (r.bx != hw::kHpSignature) return 0;
    if (r.cx == hw::kId95) return 95;
    if (r.cx == hw::kIdLx) return pc::Hi(r.dx) ? 200 : 100;
    return 0;
}

int Check5f() {
    pc::Regs r;
    CallInt(graphics::kInterrupt, pc::Word(graphics::kFontAddress, 0), 0, FONT_NORMAL, 0, &r);
    return r.ax == 0x0008;
}

int CheckSysMgr() {
    return Installed(0x7E) && Installed(0x7F);
}

void CallInt(int IntNo, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, pc::Regs* pr) {
    pc::Regs local;
    pc::Regs& r = pr ? *pr : local;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::Int86(static_cast<uint8_t>(IntNo), r);
}

void FatalExit(const char* Msg, int ExitCode) {
    TextMode();
    std::fprintf(stderr, "Fatal error: %s\n", Msg);
    std::exit(ExitCode);
}

#include "toolkit/higraph/higraph.h"

#include "toolkit/misc/palinit.h"

#include "platform/machine/pc.h"

namespace {

constexpr uint8_t kGfxInt = 0x5F;

uint16_t W(int v) {
    return static_cast<uint16_t>(v);
}

} // namespace

void Line(int x1, int y1, int x2, int y2) {
    SetPos(x1, y1);
    CallInt(kGfxInt, 0x0600, 0, W(x2), W(y2), nullptr);
}

void Rectangle(int x1, int y1, int x2, int y2, int FillStyle) {
    SetPos(x1, y1);
    CallInt(kGfxInt, pc::Word(0x05, static_cast<uint8_t>(FillStyle)), 0, W(x2), W(y2), nullptr);
}

void RevBlock(int x1, int y1, int x2, int y2) {
    CompoundOp op;
    SetRule(3);
    SetColor(1);
    Rectangle(x1, y1, x2, y2, FS_SOLID);
    SetRule(0);
}

void ClrBlock(int x1, int y1, int x2, int y2, int color) {
    CompoundOp op;
    SetColor(color);
    SetRule(0);
    Rectangle(x1, y1, x2, y2, FS_SOLID);
    SetColor(1);
}

void Scroll(int Direction, int Distance, int Color, int x1, int y1, int x2, int y2) {
    CompoundOp op;
    SetPos(x1, y1);
    pc::Regs r;
    r.ax = pc::Word(0x12, static_cast<uint8_t>(Direction));
    r.cx = W(x2);
    r.dx = W(y2);
    r.si = W(Color);
    r.di = W(Distance);
    pc::Int86(kGfxInt, r);
}

#include "toolkit/higraph/higraph.h"

#include "toolkit/misc/palinit.h"

#include "platform/machine/graphics.h"
#include "platform/machine/pc.h"

namespace {

uint16_t W(int v) {
    return static_cast<uint16_t>(v);
}

} // namespace

void Line(int x1, int y1, int x2, int y2) {
    SetPos(x1, y1);
    CallInt(graphics::kInterrupt, pc::Word(graphics::kLine, 0), 0, W(x2), W(y2), nullptr);
}

void Rectangle(int x1, int y1, int x2, int y2, int FillStyle) {
    SetPos(x1, y1);
    CallInt(graphics::kInterrupt, pc::Word(graphics::kRectangle, static_cast<uint8_t>(FillStyle)),
            0, W(x2), W(y2), nullptr);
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
    r.ax = pc::Word(graphics::kScroll, static_cast<uint8_t>(Direction));
    r.cx = W(x2);
    r.dx = W(y2);
    r.si = W(Color);
    r.di = W(Distance);
    pc::Int86(graphics::kInterrupt, r);
}

#include "toolkit/lograph/lograph.h"

#include "toolkit/mem/mem.h"
#include "toolkit/misc/palinit.h"

#include "platform/machine/graphics.h"
#include "platform/machine/pc.h"

#include <cstring>

SAVEDSTATE PalState;
int16_t PalStateSaved;

namespace {

uint16_t W(int v) {
    return static_cast<uint16_t>(v);
}

void Gfx(uint8_t ah, uint8_t al, int cx = 0, int dx = 0) {
    CallInt(graphics::kInterrupt, pc::Word(ah, al), 0, W(cx), W(dx), nullptr);
}

// Services that take a buffer in ES:DI, which the general wrapper does not
// load.
void GfxBuffer(pc::Regs& r, uint8_t ah, uint8_t al, const void* buffer) {
    r.ax = pc::Word(ah, al);
    r.esdi = const_cast<void*>(buffer);
    pc::Int86(graphics::kInterrupt, r);
}

} // namespace

int GraphMode() {
    if (!Check5f()) return 0;
    Gfx(graphics::kSetMode, 0x06);
    return 1;
}

int TextMode() {
    if (!Check5f()) return 0;
    Gfx(graphics::kSetMode, 0x03);
    return 1;
}

void SetPos(int x, int y) {
    PalState.sh_xpos = static_cast<int16_t>(x);
    PalState.sh_ypos = static_cast<int16_t>(y);
    Gfx(graphics::kMoveTo, 0, x, y);
}

void SetColor(int Color) {
    PalState.sh_color = static_cast<int16_t>(Color);
    Gfx(graphics::kColour, static_cast<uint8_t>(Color));
}

void SetRule(int Rule) {
    PalState.sh_rule = static_cast<int16_t>(Rule);
    Gfx(graphics::kRule, static_cast<uint8_t>(Rule));
}

void SetLineType(uint16_t LineType) {
    PalState.sh_Ltype = LineType;
    Gfx(graphics::kLineType, 0, LineType);
}

void SetMask(const uint8_t* Mask) {
    std::memmove(PalState.sh_mask, Mask, sizeof PalState.sh_mask);
    pc::Regs r;
    GfxBuffer(r, graphics::kMask, 0, Mask);
}

void SelectFont(int Size) {
    PalState.sh_font = static_cast<int16_t>(Size);
    pc::Regs r;
    CallInt(graphics::kInterrupt, pc::Word(graphics::kFontAddress, 0), 0, W(Size), 0, &r);
    pc::Regs sel;
    sel.ax = pc::Word(graphics::kSelectFont, 0);
    sel.es = r.dx;
    sel.di = r.ax;
    pc::Int86(graphics::kInterrupt, sel);
}

void SetClip(int x1, int y1, int x2, int y2) {
    pc::Regs r;
    r.ax = pc::Word(graphics::kClip, 0);
    r.cx = W(x1);
    r.dx = W(y1);
    r.si = W(x2);
    r.di = W(y2);
    pc::Int86(graphics::kInterrupt, r);
}

void PlotDot(int x, int y) {
    Gfx(graphics::kPoint, 0, x, y);
}

void WriteText(int x, int y, const char* Str) {
    pc::Regs r;
    r.cx = W(x);
    r.dx = W(y);
    GfxBuffer(r, graphics::kText, 0, Str);
}

void SaveState(SAVEDSTATE* pState) {
    *pState = PalState;
}

void RestoreState(const SAVEDSTATE* pState) {
    const SAVEDSTATE s = *pState; // the record may be PalState itself
    SetPos(s.sh_xpos, s.sh_ypos);
    SelectFont(s.sh_font);
    SetLineType(s.sh_Ltype);
    SetColor(s.sh_color);
    SetMask(s.sh_mask);
    SetRule(s.sh_rule);
}

void BeginCompound() {
    ++PalStateSaved;
}

void EndCompound() {
    if (--PalStateSaved == 0) RestoreState(&PalState);
}

IMGHDR* GetImg(int x1, int y1, int x2, int y2, IMGHDR* Bitmap) {
    if (!Bitmap) {
        // A block whose size is no 16-bit count cannot be had: cut to 16
        // bits, the image would overrun it.
        const long size = 8 + (x2 - x1 + 8L) / 8 * (y2 - y1 + 1);
        if (size < static_cast<long>(sizeof(IMGHDR)) || size > 0xFFFF) return nullptr;
        Bitmap = static_cast<IMGHDR*>(PalMalloc(static_cast<uint16_t>(size)));
        if (!Bitmap) return nullptr;
        *Bitmap = IMGHDR{}; // an empty area is an empty image
    }
    pc::Regs r;
    r.cx = W(x1);
    r.dx = W(y1);
    r.si = W(x2);
    r.bp = W(y2);
    GfxBuffer(r, graphics::kGetImage, 0, Bitmap);
    return Bitmap;
}

void PutImg(int x, int y, int Rule, const IMGHDR* Bitmap) {
    pc::Regs r;
    r.cx = W(x);
    r.dx = W(y);
    GfxBuffer(r, graphics::kPutImage, static_cast<uint8_t>(Rule), Bitmap);
}

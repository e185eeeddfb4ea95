#include "toolkit/win/win.h"

#include "toolkit/higraph/higraph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/misc/palinit.h"

#include <algorithm>
#include <cstring>
#include <string>

const uint8_t ShadowMask[9] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0};

namespace {

constexpr int kShadowRight = 6, kShadowBelow = 4;

int16_t S(int v) {
    return static_cast<int16_t>(v);
}

void SaveUnder(PALWIN* w) {
    int h = w->x2 - w->x1 + 1, v = w->y2 - w->y1 + 1;
    if (w->Style & PW_SHADOW) h += kShadowRight, v += kShadowBelow;
    // A size beyond a 16-bit count cannot be had at all; cut to 16 bits, the
    // screen area would overrun its buffer.
    const long size = ((std::max(h, 0) + 7L) >> 3) * std::max(v, 0) + 8;
    if (size <= 0xFFFF) w->Buffer = static_cast<IMGHDR*>(PalMalloc(static_cast<uint16_t>(size)));
    if (!w->Buffer) FatalExit("Out of memory", 1);
    // A window wholly off the screen saves nothing and so puts nothing back.
    std::memset(w->Buffer, 0, sizeof(IMGHDR));
    // A shadow that runs off the screen is saved as far as the screen goes.
    GetImg(w->x1, w->y1, std::min(w->x1 + h - 1, 639), std::min(w->y1 + v - 1, 199), w->Buffer);
}

void Shadow(const PALWIN* w) {
    const int x1 = w->x1, y1 = w->y1, x2 = w->x2, y2 = w->y2;
    SetColor(0);
    Rectangle(x2 + 1, y1 + 4, x2 + kShadowRight, y2 + kShadowBelow, FS_SOLID);
    Rectangle(x1 + 5, y2 + 1, x2 + kShadowRight, y2 + kShadowBelow, FS_SOLID);
    SetColor(1);
    Rectangle(x2 + 1, y1 + 4, x2 + kShadowRight, y2 + kShadowBelow, FS_PATTERN);
    Rectangle(x1 + 6, y2 + 1, x2 + kShadowRight, y2 + kShadowBelow, FS_PATTERN);
}

// A caption wider than its bar is cut to the characters that fit, so that
// it stays inside the window.
void DrawCaption(PALWIN* w, const char* caption, int t) {
    const int cw = w->Font >> 8, f = w->Font & 0xFF;
    const int b = std::max(f + 1, t);
    SelectFont(w->Font);
    Rectangle(w->x1, w->y1, w->x2, w->y1 + b - 1, FS_SOLID);
    w->PosY = S(w->y1 + b);
    w->Depth = S(w->Depth - (b - t));
    SetRule(3);
    const size_t fits = static_cast<size_t>(std::max(0, (w->x2 - w->x1 + 1) / cw));
    const std::string text(caption, std::min(std::strlen(caption), fits));
    const int len = static_cast<int>(text.size());
    WriteText(w->x1 + ((w->x2 - w->x1) - len * cw) / 2, w->y1 + (b - f) / 2 + 1, text.c_str());
}

} // namespace

PALWIN* OpenWin(uint16_t Style, int x1, int y1, int x2, int y2, const char* Caption) {
    CompoundOp op;
    auto* w = static_cast<PALWIN*>(PalMalloc(sizeof(PALWIN)));
    if (!w) return nullptr;
    *w = PALWIN{.Buffer = nullptr,
                .Style = Style,
                .Font = Style & PW_SMALLFONT ? FONT_SMALL : FONT_NORMAL,
                .x1 = S(x1),
                .y1 = S(y1),
                .x2 = S(x2),
                .y2 = S(y2),
                .PosX = S(x1),
                .PosY = S(y1),
                .Width = S(x2 - x1 + 1),
                .Depth = S(y2 - y1 + 1)};
    if (Style & PW_SAVEUNDER) SaveUnder(w);
    SetMask(ShadowMask);
    SetRule(0);
    if (Style & PW_SHADOW) Shadow(w);
    SetColor(0);
    Rectangle(x1, y1, x2, y2, FS_SOLID);
    SetColor(1);
    const int t = Style & PW_FRAME;
    for (int n = t - 1; n >= 0; --n)
        Rectangle(x1 + n, y1 + n, x2 - n, y2 - n, FS_OUTLINE);
    ShrinkClientArea(w, t);
    if (Caption) DrawCaption(w, Caption, t);
    return w;
}

void CloseWin(PALWIN* pWin) {
    if (pWin->Style & PW_SAVEUNDER) {
        PutImg(pWin->x1, pWin->y1, 0, pWin->Buffer);
        PalFree(pWin->Buffer);
    }
    PalFree(pWin);
}

void WinText(PALWIN* pWin, int OffsetX, int OffsetY, const char* Txt) {
    WriteText(pWin->PosX + OffsetX, pWin->PosY + OffsetY, Txt);
}

void ShrinkClientArea(PALWIN* pWin, int Amount) {
    pWin->PosX = S(pWin->PosX + Amount);
    pWin->PosY = S(pWin->PosY + Amount);
    pWin->Width = S(pWin->Width - 2 * Amount);
    pWin->Depth = S(pWin->Depth - 2 * Amount);
}

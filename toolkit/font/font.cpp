#include "toolkit/font/font.h"

#include <cstring>

TEXTOUT TextOut = TextOut0;
TEXTEXT TextExt = TextExt0;
FONTHEIGHT FontHeight = FontHeight0;

int TextOut0(int x, int y, int Style, int FntId, const char* s) {
    CompoundOp op;
    SetRule(Style);
    SelectFont(FntId);
    WriteText(x, y, s);
    return TextExt0(FntId, s);
}

int TextExt0(int FntId, const char* s) {
    // A 16-bit product, as the palmtop computes it.
    const auto width = static_cast<uint16_t>(std::strlen(s) * (static_cast<uint16_t>(FntId) >> 8));
    return static_cast<int16_t>(width);
}

int FontHeight0(int FntId) {
    return FntId & 0xFF;
}

// Pop-up windows drawn straight onto the screen: a frame, an optional
// caption bar and drop shadow, and a save-under that puts the covered area
// back on close. Windows nest strictly: the last opened is the first closed.
#pragma once

#include "toolkit/lograph/lograph.h"

#include <cstdint>

// Style word of OpenWin.
inline constexpr uint16_t PW_FRAME = 0x000F;  // frame thickness, 0-15 pixels
inline constexpr uint16_t PW_SHADOW = 0x0010; // 6 pixels right, 4 below
inline constexpr uint16_t PW_SMALLFONT = 0x0020;
inline constexpr uint16_t PW_SAVEUNDER = 0x0040;

struct PALWIN {
    IMGHDR* Buffer; // the save-under, or null without PW_SAVEUNDER
    uint16_t Style;
    uint16_t Font;          // FONT_SMALL with PW_SMALLFONT, else FONT_NORMAL
    int16_t x1, y1, x2, y2; // outer rectangle, frame included, shadow not
    int16_t PosX, PosY;     // top left of the client area
    int16_t Width, Depth;   // size of the client area
};

// The shadow's 50 % checkerboard, with a terminating zero.
extern const uint8_t ShadowMask[9];

// Opens and draws a window; null when no memory was had for the record.
// Caption may be null (no caption bar).
PALWIN* OpenWin(uint16_t Style, int x1, int y1, int x2, int y2, const char* Caption);
void CloseWin(PALWIN* pWin);
// Txt at the client area's (OffsetX, OffsetY), in the current font and rule.
void WinText(PALWIN* pWin, int OffsetX, int OffsetY, const char* Txt);
void ShrinkClientArea(PALWIN* pWin, int Amount);

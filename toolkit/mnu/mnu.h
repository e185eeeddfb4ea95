// Pull-down menus: static tables of entries shown side by side (a menu bar)
// or one under the other (a pull-down), run modally by HandleMenu, which
// returns the chosen entry's key code. Also the labels with an '&' mnemonic
// that menus and dialog items share.
#pragma once

#include "toolkit/lograph/lograph.h"
#include "toolkit/win/win.h"

#include <cstdint>

// MENUITEM.Flags: the action kind ...
inline constexpr uint16_t MI_ACTION = 0x0007;
inline constexpr uint16_t MI_KEY = 0;      // ActionPtr is the key code returned
inline constexpr uint16_t MI_SUBMENU = 1;  // ActionPtr points to a MENU
inline constexpr uint16_t MI_CALLBACK = 2; // ActionPtr is an MNUCALLBACK
// ... the display kind ...
inline constexpr uint16_t MI_KIND = 0x0038;
inline constexpr uint16_t MI_TEXT = 0x00;
inline constexpr uint16_t MI_SEPARATOR = 0x08;
inline constexpr uint16_t MI_IMAGE = 0x10;
// ... and the state.
inline constexpr uint16_t MI_DIMMED = 0x40; // half-tone, still chosen as usual
inline constexpr uint16_t MI_SKIP = 0x80;   // never the current entry

// MENU.Flags.
inline constexpr uint16_t MF_HORIZONTAL = 0x1; // a menu bar
inline constexpr uint16_t MF_FULLSIZE = 0x2;   // reaches the right or bottom margin
inline constexpr uint16_t MF_PULLDOWN = 0x4;   // Left/Right go to the neighbouring pull-down

// Results besides a key code (which is 0 ... 0xFFFF) or a callback's value.
inline constexpr int MR_ESCAPE = -1;
inline constexpr int MR_CONTINUE = -2;

struct MENUITEM {
    const void* Text; // label text, IMGHDR image, or null for a separator
    uint16_t Flags;
    uintptr_t ActionPtr; // key code, MENU*, or MNUCALLBACK by the action kind
};

struct MENU {
    PALWIN* pMnuWin; // the window while open
    uint16_t Flags;
    int16_t CurItem; // kept between calls: a menu reopens where it closed
    int16_t TopItem; // first entry shown
    int16_t ItmDisp; // entries shown at once
    int16_t ItmCount;
    MENUITEM* Items;
};

// -2 keeps the menu open, -1 counts as Esc, anything else ends it.
using MNUCALLBACK = int (*)(MENU* pMenu);

// For the ActionPtr of static tables.
inline uintptr_t MenuAct(MENU* pMenu) {
    return reinterpret_cast<uintptr_t>(pMenu);
}
inline uintptr_t MenuAct(MNUCALLBACK pFun) {
    return reinterpret_cast<uintptr_t>(pFun);
}

// Key lists the menus feed back to themselves through PushKeys.
extern const uint16_t MoveLeft[];
extern const uint16_t MoveRight[];
extern const uint16_t DownKey[];
extern const uint16_t UpKey[];
extern const uint16_t LeftKey[];
extern const uint16_t RightKey[];
extern const uint16_t EnterKey[];

// The scroll arrows of a pull-down that shows only part of its entries.
struct MNUARROW {
    IMGHDR Hdr;
    uint8_t Rows[8];
};
extern const MNUARROW ArrowUp;
extern const MNUARROW ArrowDn;

int HandleMenu(MENU* pMenu, int PosX, int PosY);
int HandleMenuKey(MENU* pMenu, uint16_t Key, int* pUpd);
int MenuAction(MENU* pMenu);
uint16_t HorzKey(uint16_t Key);
void CreateMenuWin(MENU* pMenu, int PosX, int PosY);
void GetItemExt(MENU* pMenu, int Item, int* pWidth, int* pDepth);
void GetItemDim(MENU* pMenu, int Item, int* px1, int* py1, int* px2, int* py2);
void ShowMenuItem(MENU* pMenu, int Item, int Hilite);
void ShowMenu(MENU* pMenu);

// Width of a label as drawn, the '&' not counted; 0 for null.
int LabelExt(int FontId, const char* Lbl);
// Draws a label with rule Style and underlines its mnemonic; a byte 13h
// shows as a literal '&'. Labels over 79 characters are not drawn.
void LabelOut(int x, int y, int Style, int FontId, const char* Lbl);

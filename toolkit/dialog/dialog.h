// The dialog engine: a DIALOG table with its DLGITEMs, each item answering
// numbered messages through its item procedure and the dialog through its
// dialog procedure. The engine routes messages, opens and closes the window
// and runs the key loop; the behaviour lives in the procedures.
#pragma once

#include "toolkit/win/win.h"

#include <cstdint>

struct SDIALOG;
struct SDLGITEM;
using DIALOG = SDIALOG;
using DLGITEM = SDLGITEM;

// p carries a pointer or a small integer, as each message's sub-code says;
// numbers a procedure stores through p are int16_t.
using DIALOGPROC = int (*)(int Msg, int n, void* p, DIALOG* pDlg);
using ITEMPROC = int (*)(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);

// DIALOG.Flags.
inline constexpr uint32_t DF_POLL = 0x1; // HandleDialog returns when no key waits

struct SDIALOG {
    int16_t Width, Depth; // outer window (x, y)-(x + Width, y + Depth)
    uint32_t Flags;
    int16_t InitFocus;
    int16_t ItmCnt;
    DLGITEM* Items;
    DIALOGPROC DlgProc;
    PALWIN* pWin; // while shown; items redraw on changes only then
    void* Data;   // the dialog procedure's; DhStandard frees it at DM_KILL
    int16_t CurFocus;
};

// DLGITEM.Flags.
inline constexpr uint32_t IF_GROUP = 0x00000007; // radio group 1-7, 0 for none
inline constexpr uint32_t IF_LEFT = 0x00000008;  // static text left-aligned
inline constexpr uint32_t IF_CANCEL = 0x00010000;
inline constexpr uint32_t IF_DEFAULT = 0x00020000;
inline constexpr uint32_t IF_PRESS = 0x00040000; // its mnemonic also presses it

struct SDLGITEM {
    int16_t PosX, PosY; // relative to the dialog window's client area
    int16_t Width, Depth;
    uint32_t Flags;
    const char* Text; // label, '&' before the mnemonic
    const void* Init; // the item type's initial values, or null
    ITEMPROC ItmProc;
    int16_t Size; // private record size; at least the type's own is allocated
    void* Data;   // the private record between IM_INIT and IM_KILL
};

// Messages to a dialog procedure.
inline constexpr int DM_INIT = 0;
inline constexpr int DM_SHOW = 1;
inline constexpr int DM_SETFOCUS = 2;
inline constexpr int DM_KEY = 3;
inline constexpr int DM_KILL = 4;

// Messages to an item procedure.
inline constexpr int IM_INIT = 0;
inline constexpr int IM_SHOW = 1;
inline constexpr int IM_SET = 2;
inline constexpr int IM_KEY = 3;
inline constexpr int IM_GETFOCUS = 4;
inline constexpr int IM_LOSEFOCUS = 5;
inline constexpr int IM_GET = 6;
inline constexpr int IM_KILL = 7;

// Answers to IM_KEY.
inline constexpr int IK_PASS = 0;
inline constexpr int IK_USED = 1;
inline constexpr int IK_CHANGED = 2;
inline constexpr int IK_ACTIVATE = 3;

// Dialog results: an item index (>= 0) or one of these.
inline constexpr int DR_ACCEPT = -1;
inline constexpr int DR_CANCEL = -2;
inline constexpr int DR_CONTINUE = -3;
inline constexpr int DR_IGNORED = -4;

// A small integer carried in p.
inline void* DlgVal(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
inline int DlgInt(void* p) {
    return static_cast<int>(reinterpret_cast<intptr_t>(p));
}

int InitDialog(DIALOG* pDlg);
int SetDlgItem(DIALOG* pDlg, int ItmNbr, int n, void* pData);
int ShowDialog(DIALOG* pDlg, int x, int y, const char* Caption);
int SetFocus(DIALOG* pDlg, int ItmNbr);
int GetFocus(DIALOG* pDlg);
// With pKey the loop ends after one key, which is stored there.
int HandleDialog(DIALOG* pDlg, uint16_t* pKey);
int GetDlgItem(DIALOG* pDlg, int ItemNbr, int n, void* Dest);
int CloseDialog(DIALOG* pDlg);

// The System Manager's clipboard, text as its bytes in the representation
// "TEXT". Both do nothing without the System Manager. s holds MaxLen + 1.
void Str2Clip(const char* s);
void Clip2Str(char* s, int MaxLen);

// Whether item procedures should redraw after a change.
inline bool DlgShown(const DIALOG* pDlg) {
    return pDlg->pWin != nullptr;
}
// The item's top-left on the screen, while shown.
inline int ItemX(const DIALOG* pDlg, const DLGITEM* pItm) {
    return pDlg->pWin->PosX + pItm->PosX;
}
inline int ItemY(const DIALOG* pDlg, const DLGITEM* pItm) {
    return pDlg->pWin->PosY + pItm->PosY;
}

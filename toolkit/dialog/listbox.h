// The list box: a label, and below it a framed, scrolling list of one-line
// strings with one selected. It keeps copies of its strings (own storage,
// in any order or sorted on insertion), or only a count and a callback that
// gives each string as it is drawn. A one-line move, an insertion or a
// deletion scrolls the shown block and repaints only the lines that changed.
#pragma once

#include "toolkit/dialog/dialog.h"

#include <cstdint>

// The string with that index; it must stay valid until the next call.
using IHLBCALLBACK = const char* (*)(int16_t Index);

struct IHLBINIT {
    int16_t Font;
};

// The argument of the string operations.
struct IHLBUPD {
    int16_t StrIdx; // a string index, or -1 / -2 as each operation says
    const char* Str;
};

struct IHLISTBOX {
    char* Text; // run-time label; nothing sets it, so the item's Text shows
    int16_t Font;
    int16_t Focus;
    int16_t CurStr;  // selected string, -1 while the list is empty
    int16_t TopStr;  // string on the first line
    int16_t StrDisp; // lines shown
    int16_t StrCount;
    int16_t StrAlloc;   // slots in Strings, in steps of 50
    int16_t NcPaint;    // the next redraw paints label and frame too
    int16_t Upd0, Upd1; // lines to repaint at the next redraw
    int16_t Upd2;       // one more line, -1 for none
    int16_t Scl0, Scl1; // a block of lines to scroll by one line first
    int16_t SclDir;     // 2 up, 3 down, -1 none
    char** Strings;     // own storage: the first StrCount slots are owned strings
    IHLBCALLBACK Cb;    // callback mode
};

// IM_SET: 0 replace {StrIdx, Str}; 1 add {StrIdx or -1 append, -2 sorted};
// 2 delete {StrIdx or -1 the last}; 3 clear; 4 callback (p is the function);
// 5 count (p: const int16_t*); 6 select (p: const int16_t*, -1 the last).
// IM_GET: 0 {StrIdx} gives Str or null; 1 position and 2 count (int16_t*).
int IhListBox(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);

int LbAddString(DIALOG* pDlg, int Item, int InsBefore, const char* Str);
int LbSetString(DIALOG* pDlg, int Item, int Index, const char* Str);
const char* LbGetString(DIALOG* pDlg, int Item, int Index);
int LbDelString(DIALOG* pDlg, int Item, int Index);
int LbGetCount(DIALOG* pDlg, int Item);
int LbGetPos(DIALOG* pDlg, int Item);
int LbSetPos(DIALOG* pDlg, int Item, int Index);
int LbClear(DIALOG* pDlg, int Item);
int LbSetCallBack(DIALOG* pDlg, int Item, IHLBCALLBACK pCb);
int LbSetCount(DIALOG* pDlg, int Item, int Count);

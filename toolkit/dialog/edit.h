// The one-line edit field: a label and a framed text window that scrolls
// over a longer text. It edits a private copy; on focus the whole text is
// selected and Esc brings back the text it had then. Cut, copy and paste
// exchange the whole text with the system clipboard.
#pragma once

#include "toolkit/dialog/dialog.h"

#include <cstdint>

struct IHEDINIT {
    const char* Contents;
    int16_t RealLen; // the receiving buffer's size, terminator included
    int16_t Font;
};

struct IHEDIT {
    char* Buf;      // BufLen + 1 bytes
    int16_t BufLen; // the text holds at most BufLen - 1 characters
    int16_t CurPos;
    int16_t WinChr; // character cells shown
    int16_t WinOff; // first character shown
    int16_t WinPos; // text window's x offset: the label's width
    int16_t WinLen; // text window's width in pixels
    int16_t Font;
    int16_t Focus;
    int16_t SelFlag; // the whole text is selected
    char* Backup;    // the text when the focus came, for Esc
};

// Insert (1) or overwrite (0), for every field of the run; Ins toggles it.
extern int InsMode;

// IM_SET 0: text. IM_GET 0: copy the text to p (BufLen bytes); 1: store a
// pointer to the field's buffer at p (char**); 2: store the leading decimal
// number at p (int16_t*).
int IhEdit(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm);

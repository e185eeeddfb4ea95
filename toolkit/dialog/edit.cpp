/*
 * Runs a one-line text field as an item procedure: IhEdit takes a message and hands it to a helper
 * that works on the IHEDIT record in the item's Data. IM_INIT must succeed first, as it allocates
 * that record, and IM_KILL frees it. Key, set and focus messages change the text, the cursor and
 * the first character shown, which have to stay in step, and then redraw the whole field if the
 * dialog has a window.
 */
#include "toolkit/dialog/edit.h"

#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/mnu/keycodes.h"
#include "toolkit/mnu/mnu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

int InsMode = 1;

namespace {

IHEDIT* Rec(DLGITEM* pItm) {
    return static_cast<IHEDIT*>(pItm->Data);
}
int Len(const IHEDIT* d) {
    return static_cast<int>(std::strlen(d->Buf));
}
// BufLen counts the terminator, so a BufLen of 9 allows 8 characters.
int MaxChars(const IHEDIT* d) {
    return std::max(d->BufLen - 1, 0);
}

// Keeps the end of the text and the cell after it in view.
void ShowEnd(IHEDIT* d) {
    // With CurPos 12 and WinChr 8 this gives 5: characters 5 to 12 are in view, the last being the
    // cursor's cell.
    d->WinOff = static_cast<int16_t>(std::max(0, d->CurPos - d->WinChr + 1));
}

// Replaces the whole text, cut to MaxChars, and puts the cursor after it. SelFlag and Backup are
// left to the caller.
void IhEdInitBuf(IHEDIT* d, const char* s) {
    const int n = std::min(static_cast<int>(std::strlen(s)), MaxChars(d));
    std::memmove(d->Buf, s, n); // s may be the buffer itself (paste)
    std::memset(d->Buf + n, 0, d->BufLen + 1 - n);
    d->CurPos = static_cast<int16_t>(n);
    ShowEnd(d);
}

// Lets the first edit after a selection replace the whole text. The caller's length goes to 0 too,
// or its later moves would use the old one.
void SelDel(IHEDIT* d, int* pl) {
    if (!d->SelFlag) return;
    IhEdInitBuf(d, "");
    *pl = 0;
    d->SelFlag = 0;
}

void MoveLeft(IHEDIT* d) {
    if (d->CurPos <= 0) return;
    --d->CurPos;
    if (d->CurPos < d->WinOff) d->WinOff = d->CurPos;
}

void MoveRight(IHEDIT* d, int l) {
    if (d->CurPos >= l) return;
    ++d->CurPos;
    // The cursor must stay below WinOff + WinChr. It moves by one cell at a time, so scrolling by
    // one is enough.
    if (d->WinOff + d->WinChr <= d->CurPos) ++d->WinOff;
}

int IhEdInit(DLGITEM* pItm, int GotFocus) {
    const auto* init = static_cast<const IHEDINIT*>(pItm->Init);
    auto* d = static_cast<IHEDIT*>(PalMalloc(std::max<int>(pItm->Size, sizeof(IHEDIT))));
    if (!d) return 0;
    d->Font = init ? init->Font : FONT_NORMAL;
    d->WinPos = static_cast<int16_t>(LabelExt(d->Font, pItm->Text));
    const int cell = TextExt(d->Font, "M");
    // A positive Width is the pixels for label and window together; otherwise it is minus the
    // number of cells. With a label of 20 and a cell of 8, Width 100 gives 80 pixels and 10 cells,
    // and so does Width -10.
    if (pItm->Width > 0) {
        d->WinLen = static_cast<int16_t>(pItm->Width - d->WinPos);
        d->WinChr = static_cast<int16_t>(d->WinLen / cell);
    } else {
        d->WinChr = static_cast<int16_t>(-pItm->Width);
        d->WinLen = static_cast<int16_t>(cell * d->WinChr);
    }
    // A window without a whole cell still shows the cursor's.
    d->WinChr = std::max<int16_t>(d->WinChr, 1);
    // Without initial values the text is kept short enough not to scroll: 10 cells give BufLen 9,
    // so 8 characters and the cursor fit.
    d->BufLen = static_cast<int16_t>(std::max(init ? init->RealLen : d->WinChr - 1, 1));
    d->Buf = static_cast<char*>(PalMalloc(d->BufLen + 1));
    if (!d->Buf) {
        PalFree(d);
        return 0;
    }
    IhEdInitBuf(d, init && init->Contents ? init->Contents : "");
    d->Focus = static_cast<int16_t>(GotFocus);
    d->SelFlag = 0;
    d->Backup = nullptr;
    // Data is set after both allocations have worked, because IhEdit takes a null Data as a field
    // without a record.
    pItm->Data = d;
    return 1;
}

void IhEdShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHEDIT* d = Rec(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm);
    const int h = FontHeight(d->Font), tx = x + d->WinPos;
    SetColor(1);
    LabelOut(x, y, 8, d->Font, pItm->Text);
    SetLineType(0xAAAA);
    Rectangle(tx - 2, y - 2, tx + d->WinLen + 1, y + h + 1, 0);
    SetLineType(0xFFFF);
    const std::string shown(d->Buf + d->WinOff, std::clamp(Len(d) - d->WinOff, 0, int{d->WinChr}));
    TextOut(tx, y, 8, d->Font, shown.c_str());
    const int ws = TextExt(d->Font, shown.c_str());
    if (d->SelFlag && ws > 0) {
        SetRule(3);
        Rectangle(tx, y, tx + ws - 1, y + h - 1, 1);
        SetRule(8);
    }
    const int w = TextExt(d->Font, d->Buf + d->WinOff);
    if (w < d->WinLen) ClrBlock(tx + w, y, tx + d->WinLen - 1, y + h - 1, 0);
    if (d->Focus) {
        // This length relies on WinOff never being beyond CurPos, which the cursor moves and
        // ShowEnd ensure.
        const std::string before(d->Buf + d->WinOff, d->CurPos - d->WinOff);
        // After the last character the cursor is as wide as a blank.
        const char at[2] = {d->CurPos < Len(d) ? d->Buf[d->CurPos] : ' ', '\0'};
        const int cx = tx + TextExt(d->Font, before.c_str());
        const int cw = TextExt(d->Font, at);
        // The cursor covers the full height in insert mode and the lower half in overwrite mode.
        RevBlock(cx, InsMode ? y : y + h / 2, cx + cw - 1, y + h - 1);
    }
}

void Redraw(DIALOG* pDlg, DLGITEM* pItm) {
    if (DlgShown(pDlg)) IhEdShow(pDlg, pItm);
}

void IhEdFocus(DIALOG* pDlg, DLGITEM* pItm, int State) {
    IHEDIT* d = Rec(pItm);
    d->Focus = d->SelFlag = static_cast<int16_t>(State);
    PalFree(d->Backup); // a second focus takes a fresh backup
    d->Backup = nullptr;
    if (State) {
        d->CurPos = static_cast<int16_t>(Len(d));
        // If the copy fails, Backup is null and Esc merely selects the text again.
        d->Backup = PalStrdup(d->Buf);
        ShowEnd(d);
    }
    Redraw(pDlg, pItm);
}

int IhEdKey(DIALOG* pDlg, DLGITEM* pItm, uint16_t Key) {
    IHEDIT* d = Rec(pItm);
    int l = Len(d);
    Key = CharKey(Key);
    switch (Key) {
    case kc::Cut:
        Str2Clip(d->Buf);
        IhEdInitBuf(d, ""); // the cursor goes to the start
        break;
    case kc::Copy: Str2Clip(d->Buf); break;
    case kc::Paste:
        // Reads straight into the buffer, which has room for MaxChars and a terminator. If nothing
        // is read the old text stays, and the next call just moves the cursor to its end.
        Clip2Str(d->Buf, MaxChars(d));
        IhEdInitBuf(d, d->Buf);
        break;
    case kc::Backspace:
        SelDel(d, &l);
        if (d->CurPos > 0) {
            // The count includes the terminator: in "abc" with the cursor at 2, two bytes move
            // down and leave "ac".
            std::memmove(d->Buf + d->CurPos - 1, d->Buf + d->CurPos, l - d->CurPos + 1);
            MoveLeft(d);
        }
        break;
    case kc::Esc:
        if (d->SelFlag) return IK_PASS; // the second Esc is the dialog's
        if (d->Backup) IhEdInitBuf(d, d->Backup);
        d->SelFlag = 1;
        break;
    case kc::Home: d->CurPos = d->WinOff = 0; break;
    case kc::Left: MoveLeft(d); break;
    case kc::Right: MoveRight(d, l); break;
    case kc::End:
        d->CurPos = static_cast<int16_t>(l);
        ShowEnd(d);
        break;
    case kc::Ins: InsMode = 1 - InsMode; break;
    case kc::Del:
        // After a selection was deleted, l and CurPos are both 0 and the next line removes nothing
        // more.
        SelDel(d, &l);
        if (d->CurPos < l) std::memmove(d->Buf + d->CurPos, d->Buf + d->CurPos + 1, l - d->CurPos);
        break;
    default: {
        if (Key < 0x20 || Key > 0xFF) return IK_PASS;
        SelDel(d, &l);
        // Overwriting inside the text does not lengthen it, so a full text
        // still takes it; everything else needs room for one more.
        const bool replace = !InsMode && d->CurPos < l;
        // A full text swallows the key. The selection was deleted before this test, so a full but
        // selected text still takes the character.
        if (!replace && l >= MaxChars(d)) break;
        if (replace) {
            d->Buf[d->CurPos] = static_cast<char>(Key);
        } else {
            std::memmove(d->Buf + d->CurPos + 1, d->Buf + d->CurPos, l - d->CurPos + 1);
            d->Buf[d->CurPos] = static_cast<char>(Key);
            // l has to grow before MoveRight, which stops at l.
            ++l;
        }
        MoveRight(d, l);
        break;
    }
    }
    // Cursor keys drop the selection and keep the text, so it can then be edited in place. Esc
    // must leave it set, or a second Esc would not reach the dialog.
    if (Key != kc::Esc && Key != kc::Copy) d->SelFlag = 0;
    Redraw(pDlg, pItm);
    return IK_USED;
}

int IhEdGetItem(DLGITEM* pItm, int n, void* p) {
    const IHEDIT* d = Rec(pItm);
    switch (n) {
    case 0: std::strcpy(static_cast<char*>(p), d->Buf); return 1;
    case 1: *static_cast<char**>(p) = d->Buf; return 1;
    // An empty text or one without a leading number gives 0.
    case 2:
        *static_cast<int16_t*>(p) = static_cast<int16_t>(std::strtol(d->Buf, nullptr, 10));
        return 1;
    default: return 0;
    }
}

int IhEdSetItem(DIALOG* pDlg, DLGITEM* pItm, int n, void* p) {
    if (n != 0) return 0;
    // Backup is not touched, so Esc still goes back to the text from when the focus came.
    IhEdInitBuf(Rec(pItm), p ? static_cast<const char*>(p) : "");
    Redraw(pDlg, pItm);
    return 1;
}

void IhEdKill(DLGITEM* pItm) {
    IHEDIT* d = Rec(pItm);
    PalFree(d->Backup);
    PalFree(d->Buf);
    PalFree(d);
    pItm->Data = nullptr;
}

} // namespace

int IhEdit(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_INIT) return IhEdInit(pItm, n);
    // With no record there is nothing to free, so IM_KILL succeeds and other messages answer 0.
    if (!pItm->Data) return Msg == IM_KILL; // never initialised, or that failed
    switch (Msg) {
    case IM_SHOW: Redraw(pDlg, pItm); return 1;
    case IM_SET: return IhEdSetItem(pDlg, pItm, n, p);
    case IM_KEY: return IhEdKey(pDlg, pItm, static_cast<uint16_t>(n));
    case IM_GETFOCUS: IhEdFocus(pDlg, pItm, 1); return 1;
    case IM_LOSEFOCUS: IhEdFocus(pDlg, pItm, 0); return 1;
    case IM_GET: return IhEdGetItem(pItm, n, p);
    case IM_KILL: IhEdKill(pItm); return 1;
    default: return 0;
    }
}

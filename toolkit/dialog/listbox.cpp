#include "toolkit/dialog/listbox.h"

#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/mnu/keycodes.h"
#include "toolkit/mnu/mnu.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kSlotStep = 50;
// As many slots as StrAlloc counts, on any host.
constexpr int kMaxSlots = INT16_MAX / kSlotStep * kSlotStep;
static_assert(kMaxSlots == 32750);

constexpr int kScrollUp = 2, kScrollDown = 3;

IHLISTBOX* Rec(DLGITEM* pItm) {
    return static_cast<IHLISTBOX*>(pItm->Data);
}

const char* StrAt(const IHLISTBOX* d, int i) {
    return d->Cb ? d->Cb(static_cast<int16_t>(i)) : d->Strings[i];
}

int16_t I16(int v) {
    return static_cast<int16_t>(v);
}

// The next redraw paints everything: label, frame and every line.
void FullPaint(IHLISTBOX* d) {
    d->NcPaint = 1;
    d->Upd0 = 0;
    d->Upd1 = I16(d->StrDisp - 1);
    d->Upd2 = -1;
    d->SclDir = -1;
}

// The next redraw paints lines a ... b only, after scrolling when asked.
void Lines(IHLISTBOX* d, int a, int b) {
    d->NcPaint = 0;
    d->Upd0 = I16(a);
    d->Upd1 = I16(b);
}

void ScrollLines(IHLISTBOX* d, int a, int b, int dir) {
    d->Scl0 = I16(a);
    d->Scl1 = I16(b);
    d->SclDir = I16(dir);
}

int IhLbInit(DLGITEM* pItm, int GotFocus) {
    const auto* init = static_cast<const IHLBINIT*>(pItm->Init);
    auto* d = static_cast<IHLISTBOX*>(PalMalloc(std::max<int>(pItm->Size, sizeof(IHLISTBOX))));
    if (!d) return 0;
    d->Text = nullptr;
    d->Font = init ? init->Font : FONT_NORMAL;
    const int f = FontHeight(d->Font);
    d->Focus = I16(GotFocus);
    d->CurStr = -1;
    d->TopStr = 0;
    d->StrDisp = I16((pItm->Depth - f - 4) / f);
    d->StrCount = d->StrAlloc = 0;
    d->Scl0 = d->Scl1 = 0;
    d->Strings = nullptr;
    d->Cb = nullptr;
    FullPaint(d);
    pItm->Data = d;
    return 1;
}

void PaintLine(const IHLISTBOX* d, int j, int x, int x2, int t, int f) {
    if (j < 0 || j >= d->StrDisp) return;
    const int i = d->TopStr + j, top = t + j * f, bottom = top + f - 1;
    SetRule(0);
    if (d->Focus) {
        ClrBlock(x + 1, top, x2 - 1, bottom, i == d->CurStr ? 1 : 0);
    } else {
        ClrBlock(x + 1, top, x2 - 1, bottom, 0);
        if (i == d->CurStr) {
            SetLineType(0x5555);
            SetColor(1);
            Rectangle(x + 1, top, x2 - 1, bottom, 0);
            SetLineType(0xFFFF);
        }
    }
    SetColor(1);
    if (i < d->StrCount)
        if (const char* s = StrAt(d, i)) TextOut(x + 1, top, 3, d->Font, s);
}

int IhLbShow(DIALOG* pDlg, DLGITEM* pItm) {
    IHLISTBOX* d = Rec(pItm);
    if (!DlgShown(pDlg)) {
        FullPaint(d); // the first showing paints it all
        return 0;
    }
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm);
    const int x2 = x + pItm->Width - 1, y2 = y + pItm->Depth - 1;
    const int f = FontHeight(d->Font), t = y + f + 3;
    SetRule(0);
    SetColor(1);
    if (d->NcPaint) {
        ClrBlock(x, y, x2, y + f + 1, 0);
        if (const char* label = d->Text ? d->Text : pItm->Text) LabelOut(x, y, 3, d->Font, label);
        SetRule(0); // the label left exclusive-or in force
        Rectangle(x, y + f + 2, x2, y2, 0);
    }
    // Long strings end at the frame; nothing outside the list is painted.
    SetClip(x + 1, t, x2 - 1, y2 - 1);
    if (d->SclDir >= 0) {
        if (d->Scl0 < d->Scl1)
            Scroll(d->SclDir, f, 0, x + 1, t + d->Scl0 * f, x2 - 1, t + d->Scl1 * f + f - 1);
        d->SclDir = -1;
    }
    for (int j = d->Upd0; j <= d->Upd1; ++j)
        PaintLine(d, j, x, x2, t, f);
    if (d->Upd2 >= 0) PaintLine(d, d->Upd2, x, x2, t, f);
    FullPaint(d);
    SetClip(0, 0, 639, 199);
    return 1;
}

// Binary search in byte order; a string equal to others goes after them.
int IhLbFindInsLoc(const IHLISTBOX* d, const char* s) {
    int lo = 0, hi = d->StrCount - 1, v = -1, x = 0;
    while (lo <= hi) {
        x = (lo + hi) / 2;
        v = std::strcmp(s, d->Strings[x]);
        if (v < 0)
            hi = x - 1;
        else
            lo = x + 1;
    }
    return v >= 0 ? x + 1 : x;
}

// Adds or replaces; the result tells whether the list must be repainted.
int IhLbAddString(IHLISTBOX* d, const IHLBUPD* pUpd, bool Add, bool Dsp) {
    const int l = d->StrDisp;
    const char* s = pUpd->Str ? pUpd->Str : "";
    int n = pUpd->StrIdx;
    if (!Add) {
        if (n < 0 || n >= d->StrCount) return 0;
        if (!d->Cb) {
            char* copy = PalStrdup(s);
            if (!copy) return 0;
            PalFree(d->Strings[n]);
            d->Strings[n] = copy;
        }
        if (!Dsp || n < d->TopStr || n >= d->TopStr + l) return 0;
        Lines(d, n - d->TopStr, n - d->TopStr);
        return 1;
    }
    if (n == -1) {
        n = d->StrCount;
    } else if (n == -2) {
        if (d->Cb) return 0; // a callback's strings have no order known here
        n = IhLbFindInsLoc(d, s);
    }
    if (n < 0 || n > d->StrCount || d->StrCount == INT16_MAX) return 0;
    if (!d->Cb) {
        // Everything that can fail comes first, so a refusal changes nothing.
        char* copy = PalStrdup(s);
        if (!copy) return 0;
        if (d->StrCount + 1 > d->StrAlloc) {
            const int slots = d->StrAlloc + kSlotStep;
            void* grown =
                slots <= kMaxSlots
                    ? PalReallocArray(d->Strings, static_cast<uint16_t>(slots), sizeof(char*))
                    : nullptr;
            if (!grown) {
                PalFree(copy);
                return 0;
            }
            d->Strings = static_cast<char**>(grown);
            d->StrAlloc = I16(slots);
        }
        std::memmove(&d->Strings[n + 1], &d->Strings[n], (d->StrCount - n) * sizeof(char*));
        d->Strings[n] = copy;
    }
    const bool had = d->StrCount > 0;
    ++d->StrCount;
    if (d->TopStr >= n && had) ++d->TopStr; // the lines shown keep their strings
    if (d->CurStr >= n || d->CurStr < 0) ++d->CurStr;
    if (d->CurStr >= d->TopStr + l) {
        // The selection was pushed below the last line.
        ++d->TopStr;
        if (Dsp) {
            ScrollLines(d, 0, n - d->TopStr, kScrollUp);
            Lines(d, n - d->TopStr, n - d->TopStr);
        }
        return 1;
    }
    if (Dsp && d->TopStr <= n && n < d->TopStr + l) {
        ScrollLines(d, n - d->TopStr, l - 1, kScrollDown);
        Lines(d, n - d->TopStr, n - d->TopStr);
        return 1;
    }
    return 0;
}

int IhLbDelString(IHLISTBOX* d, const IHLBUPD* pUpd) {
    const int l = d->StrDisp;
    const int n = pUpd->StrIdx == -1 ? d->StrCount - 1 : pUpd->StrIdx;
    if (n < 0 || n >= d->StrCount) return 0;
    const bool shown = n >= d->TopStr && n < d->TopStr + l;
    --d->StrCount;
    if (!d->Cb) {
        PalFree(d->Strings[n]);
        std::memmove(&d->Strings[n], &d->Strings[n + 1], (d->StrCount - n) * sizeof(char*));
        if (d->StrAlloc - d->StrCount > kSlotStep - 1) {
            const int slots = d->StrAlloc - kSlotStep;
            if (slots == 0) {
                PalFree(d->Strings);
                d->Strings = nullptr;
                d->StrAlloc = 0;
            } else if (void* shrunk = PalReallocArray(d->Strings, static_cast<uint16_t>(slots),
                                                      sizeof(char*))) {
                d->Strings = static_cast<char**>(shrunk);
                d->StrAlloc = I16(slots);
            }
        }
    }
    if (n < d->TopStr) --d->TopStr;
    if (n < d->CurStr) --d->CurStr;
    d->CurStr = I16(std::min<int>(d->CurStr, d->StrCount - 1));
    d->TopStr = I16(std::min<int>(d->TopStr, d->StrCount - 1));
    if (d->StrCount == 0) {
        d->CurStr = -1;
        d->TopStr = 0;
        Lines(d, 0, 0);
        return 1;
    }
    if (!shown) return 0;
    const int k = n - d->TopStr;
    ScrollLines(d, k, l - 1, kScrollUp);
    Lines(d, std::max(0, k - 1), k);
    d->Upd2 = I16(l - 1);
    return 1;
}

void IhLbClrStrings(IHLISTBOX* d) {
    if (!d->Cb) {
        for (int i = 0; i < d->StrCount; ++i)
            PalFree(d->Strings[i]);
        PalFree(d->Strings);
        d->Strings = nullptr;
    }
    d->CurStr = -1;
    d->TopStr = 0;
    d->StrCount = d->StrAlloc = 0;
}

// After CurStr changed: keep it in view and plan the smallest repaint.
void IhLbSync(IHLISTBOX* d, int OldTop, int OldCur) {
    if (d->StrCount == 0) {
        d->CurStr = -1;
        d->TopStr = 0;
    } else {
        d->CurStr = I16(std::clamp<int>(d->CurStr, 0, d->StrCount - 1));
        if (d->CurStr < d->TopStr) d->TopStr = d->CurStr;
        if (d->CurStr >= d->TopStr + d->StrDisp)
            d->TopStr = I16(std::max(0, d->CurStr - d->StrDisp + 1));
    }
    const int l = d->StrDisp, dTop = d->TopStr - OldTop, dCur = d->CurStr - OldCur;
    d->Upd0 = 0;
    d->Upd1 = I16(l - 1);
    if (dTop == 1 && dCur == 1) {
        ScrollLines(d, 0, l - 2, kScrollUp);
        Lines(d, l - 2, l - 1);
    } else if (dTop == -1 && dCur == -1) {
        ScrollLines(d, 1, l - 1, kScrollDown);
        Lines(d, 0, 1);
    } else if (dTop == 0 && dCur == -1) {
        Lines(d, d->CurStr - d->TopStr, OldCur - d->TopStr);
    } else if (dTop == 0 && dCur == 1) {
        Lines(d, OldCur - d->TopStr, d->CurStr - d->TopStr);
    }
}

// A letter or digit selects the next string starting with it, wrapping.
int IhLbSearch(IHLISTBOX* d, uint16_t Key) {
    if (Key > 0x7F || !std::isalnum(Key) || d->StrCount < 2 || d->CurStr < 0) return 0;
    for (int i = (d->CurStr + 1) % d->StrCount; i != d->CurStr; i = (i + 1) % d->StrCount) {
        const char* s = StrAt(d, i);
        if (s && std::toupper(static_cast<unsigned char>(s[0])) == std::toupper(Key)) {
            d->CurStr = I16(i);
            break;
        }
    }
    return 1;
}

int IhLbKey(DIALOG* pDlg, DLGITEM* pItm, uint16_t Key) {
    IHLISTBOX* d = Rec(pItm);
    if (!d->Focus || d->StrCount == 0) return IK_PASS;
    const int oldTop = d->TopStr, oldCur = d->CurStr;
    Key = CharKey(Key);
    int cur = d->CurStr;
    switch (Key) {
    case kc::Enter: return IK_ACTIVATE;
    case kc::Home: cur = d->TopStr = 0; break;
    case kc::End: cur = d->StrCount - 1; break;
    case kc::Up: --cur; break;
    case kc::Down: ++cur; break;
    case kc::PgUp: cur -= d->StrDisp - 1; break;
    case kc::PgDn: cur += d->StrDisp - 1; break;
    default:
        if (!IhLbSearch(d, Key)) return IK_PASS;
        cur = d->CurStr;
        break;
    }
    d->CurStr = I16(cur);
    IhLbSync(d, oldTop, oldCur); // moves stop at the ends
    IhLbShow(pDlg, pItm);
    return IK_USED;
}

int IhLbFocus(DIALOG* pDlg, DLGITEM* pItm, int State) {
    IHLISTBOX* d = Rec(pItm);
    if (State && d->StrCount == 0) return 0; // an empty list takes no focus
    if (State == d->Focus) return 1;
    d->Focus = I16(State);
    if (DlgShown(pDlg)) {
        Lines(d, d->CurStr - d->TopStr, d->CurStr - d->TopStr);
        IhLbShow(pDlg, pItm);
    }
    return 1;
}

int IhLbSetItem(DIALOG* pDlg, DLGITEM* pItm, int n, void* p) {
    IHLISTBOX* d = Rec(pItm);
    const bool dsp = DlgShown(pDlg);
    const int oldTop = d->TopStr, oldCur = d->CurStr;
    int repaint = 0;
    switch (n) {
    case 0:
    case 1: repaint = IhLbAddString(d, static_cast<const IHLBUPD*>(p), n == 1, dsp); break;
    case 2: repaint = IhLbDelString(d, static_cast<const IHLBUPD*>(p)); break;
    case 3:
        IhLbClrStrings(d);
        FullPaint(d);
        repaint = 1;
        break;
    case 4:
        if (d->StrCount != 0) return 0; // the two modes never mix
        PalFree(d->Strings);
        d->Strings = nullptr;
        d->StrAlloc = 0;
        d->Cb = reinterpret_cast<IHLBCALLBACK>(p);
        return 1;
    case 5:
        if (!d->Cb) return 0;
        d->StrCount = std::max<int16_t>(*static_cast<const int16_t*>(p), 0);
        IhLbSync(d, oldTop, oldCur);
        FullPaint(d);
        repaint = 1;
        break;
    case 6: {
        const int16_t i = *static_cast<const int16_t*>(p);
        const int idx = i == -1 ? d->StrCount - 1 : i;
        if (idx < 0 || idx >= d->StrCount) break;
        d->CurStr = I16(idx);
        IhLbSync(d, oldTop, oldCur);
        repaint = 1;
        break;
    }
    default: return 0;
    }
    // Not shown, IhLbShow only plans a full painting for the first showing.
    // Refused operations change nothing and still answer 1.
    if (repaint || !dsp) IhLbShow(pDlg, pItm);
    return 1;
}

int IhLbGetItem(DLGITEM* pItm, int n, void* p) {
    const IHLISTBOX* d = Rec(pItm);
    switch (n) {
    case 0: {
        auto* u = static_cast<IHLBUPD*>(p);
        u->Str = u->StrIdx >= 0 && u->StrIdx < d->StrCount ? StrAt(d, u->StrIdx) : nullptr;
        return 1;
    }
    case 1: *static_cast<int16_t*>(p) = d->CurStr; return 1;
    case 2: *static_cast<int16_t*>(p) = d->StrCount; return 1;
    default: return 0;
    }
}

void IhLbKill(DLGITEM* pItm) {
    IHLISTBOX* d = Rec(pItm);
    IhLbClrStrings(d);
    PalFree(d->Text);
    PalFree(d);
    pItm->Data = nullptr;
}

} // namespace

int IhListBox(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_INIT) return IhLbInit(pItm, n);
    if (!pItm->Data) return Msg == IM_KILL;
    switch (Msg) {
    case IM_SHOW: FullPaint(Rec(pItm)); return IhLbShow(pDlg, pItm);
    case IM_SET: return IhLbSetItem(pDlg, pItm, n, p);
    case IM_KEY: return IhLbKey(pDlg, pItm, static_cast<uint16_t>(n));
    case IM_GETFOCUS: return IhLbFocus(pDlg, pItm, 1);
    case IM_LOSEFOCUS: return IhLbFocus(pDlg, pItm, 0);
    case IM_GET: return IhLbGetItem(pItm, n, p);
    case IM_KILL: IhLbKill(pItm); return 1;
    default: return 0;
    }
}

int LbAddString(DIALOG* pDlg, int Item, int InsBefore, const char* Str) {
    IHLBUPD u{static_cast<int16_t>(InsBefore), Str};
    return SetDlgItem(pDlg, Item, 1, &u);
}

int LbSetString(DIALOG* pDlg, int Item, int Index, const char* Str) {
    IHLBUPD u{static_cast<int16_t>(Index), Str};
    return SetDlgItem(pDlg, Item, 0, &u);
}

const char* LbGetString(DIALOG* pDlg, int Item, int Index) {
    IHLBUPD u{static_cast<int16_t>(Index), nullptr};
    GetDlgItem(pDlg, Item, 0, &u);
    return u.Str;
}

int LbDelString(DIALOG* pDlg, int Item, int Index) {
    IHLBUPD u{static_cast<int16_t>(Index), nullptr};
    return SetDlgItem(pDlg, Item, 2, &u);
}

int LbGetCount(DIALOG* pDlg, int Item) {
    int16_t v = -1;
    GetDlgItem(pDlg, Item, 2, &v);
    return v;
}

int LbGetPos(DIALOG* pDlg, int Item) {
    int16_t v = -1;
    GetDlgItem(pDlg, Item, 1, &v);
    return v;
}

int LbSetPos(DIALOG* pDlg, int Item, int Index) {
    int16_t i = static_cast<int16_t>(Index);
    return SetDlgItem(pDlg, Item, 6, &i);
}

int LbClear(DIALOG* pDlg, int Item) {
    return SetDlgItem(pDlg, Item, 3, nullptr);
}

int LbSetCallBack(DIALOG* pDlg, int Item, IHLBCALLBACK pCb) {
    return SetDlgItem(pDlg, Item, 4, reinterpret_cast<void*>(pCb));
}

int LbSetCount(DIALOG* pDlg, int Item, int Count) {
    int16_t c = static_cast<int16_t>(Count);
    return SetDlgItem(pDlg, Item, 5, &c);
}

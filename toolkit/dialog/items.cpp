/*
 * Draws and runs five kinds of dialog item: check box, radio button, push button, static text and
 * group frame. An item procedure allocates its record at IM_INIT and keeps it in the item's Data;
 * without that record it answers 0, or 1 to IM_KILL. Check box and radio button share one set of
 * templates, static text and group frame another, and the drawing function is passed in. A change
 * is drawn at once if the dialog has a window and otherwise waits for IM_SHOW.
 */
#include "toolkit/dialog/items.h"

#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/mnu/keycodes.h"
#include "toolkit/mnu/mnu.h"

#include <algorithm>
#include <cstddef>

// pImg hands out the address of the header alone, so the rows must follow it without padding.
static_assert(sizeof(RADIOIMG) == sizeof(IMGHDR) + 24 && offsetof(RADIOIMG, Rows) == sizeof(IMGHDR),
              "a radio picture is one image: header, then 12 rows of 2 bytes");
// An 11-pixel circle; on, it holds a filled dot.
const RADIOIMG Radio0 = {{1, 1, 12, 12},
                         {0x1F, 0x00, 0x20, 0x80, 0x40, 0x40, 0x80, 0x20, 0x80, 0x20, 0x80, 0x20,
                          0x80, 0x20, 0x80, 0x20, 0x40, 0x40, 0x20, 0x80, 0x1F, 0x00, 0x00, 0x00}};
const RADIOIMG Radio1 = {{1, 1, 12, 12},
                         {0x1F, 0x00, 0x20, 0x80, 0x4E, 0x40, 0x9F, 0x20, 0xBF, 0xA0, 0xBF, 0xA0,
                          0xBF, 0xA0, 0x9F, 0x20, 0x4E, 0x40, 0x20, 0x80, 0x1F, 0x00, 0x00, 0x00}};
// Indexed by the checked state: 0 is the empty circle, 1 the one with the dot.
const IMGHDR* const pImg[2] = {&Radio0.Hdr, &Radio1.Hdr};

namespace {

constexpr int kRadioSize = 12; // the pictures' width and depth

template <class R> R* Rec(DLGITEM* pItm) {
    return static_cast<R*>(pItm->Data);
}

// Static texts and group frames allocate the item's Size, the others their
// own record; never less than the record itself.
template <class R> R* NewRec(DLGITEM* pItm, bool itemSize) {
    // A negative Size is first raised to 0; converted directly, -1 would become a huge size_t.
    const size_t size =
        itemSize ? std::max<size_t>(std::max<int16_t>(pItm->Size, 0), sizeof(R)) : sizeof(R);
    auto* d = static_cast<R*>(PalMalloc(static_cast<uint16_t>(size)));
    // Stored even when null, so after a failed allocation the item procedures treat the item as
    // not initialised.
    pItm->Data = d;
    return d;
}

template <class R> void Kill(DLGITEM* pItm) {
    R* d = Rec<R>(pItm);
    // This is the run-time copy made by InitText. The item's own Text is not the record's and is
    // not freed.
    PalFree(d->Text);
    PalFree(d);
    pItm->Data = nullptr;
}

// The run-time text replaces the previous one; null goes back to the item's.
int InitText(char** pText, const void* s) {
    // The copy is made before the old text is freed. A failure thus keeps the old text, and s may
    // point into it.
    char* copy = s ? PalStrdup(static_cast<const char*>(s)) : nullptr;
    if (s && !copy) return 0;
    PalFree(*pText);
    *pText = copy;
    return 1;
}

template <class R> const char* Shown(const R* d, const DLGITEM* pItm) {
    // The result is null when neither text is set, so the drawing functions test it before they
    // write.
    return d->Text ? d->Text : pItm->Text;
}

// ClrBlock of an item rectangle; a rectangle of no size is left alone.
void Fill(int x1, int y1, int x2, int y2, int color) {
    if (x1 <= x2 && y1 <= y2) ClrBlock(x1, y1, x2, y2, color);
}

// --- check box and radio button, which share their record's shape --------

template <class R, class I> int ToggleInit(DLGITEM* pItm, int GotFocus) {
    const auto* init = static_cast<const I*>(pItm->Init);
    R* d = NewRec<R>(pItm, false);
    if (!d) return 0;
    d->Font = init ? init->Font : FONT_NORMAL;
    d->Checked = init ? init->Checked : 0;
    d->Focus = static_cast<int16_t>(GotFocus);
    // Must be null before the first IM_SET, because InitText frees whatever is here.
    d->Text = nullptr;
    return 1;
}

void IhCkShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHCHECK* d = Rec<IHCHECK>(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm), w = pItm->Width, h = pItm->Depth;
    const int f = FontHeight(d->Font);
    const char* text = Shown(d, pItm);
    const int lw = LabelExt(d->Font, text);
    Fill(x, y, x + w - 1, y + h - 1, 0);
    SetColor(1);
    SetRule(0);
    // The box is as high as the font and centred in the item, while its width follows the item's
    // depth. With h 16 and f 14 it runs from y + 1 to y + 14 and from x + 1 to x + 15.
    const int bx1 = x + 1, bx2 = x + h - 1, by1 = y + (h - f) / 2, by2 = by1 + f - 1;
    Rectangle(bx1, by1, bx2, by2, 0);
    if (d->Checked) {
        Line(bx1, by1, bx2, by2);
        Line(bx2, by1, bx1, by2);
    }
    const int lx = bx2 + 2;
    // The focus shows as a filled block behind the label, so the block has to be drawn first.
    ClrBlock(lx, by1, lx + lw, by2 + 2, d->Focus ? 1 : 0);
    if (text) LabelOut(lx, by1 + 1, 3, d->Font, text);
}

void IhRaShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHRADIO* d = Rec<IHRADIO>(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm), w = pItm->Width, h = pItm->Depth;
    const int f = FontHeight(d->Font);
    const char* text = Shown(d, pItm);
    const int lw = LabelExt(d->Font, text);
    Fill(x, y, x + w - 1, y + h - 1, 0);
    // Centres the 12-pixel picture: a depth of 16 puts it at y + 2.
    const int by1 = y + (h - kRadioSize) / 2;
    PutImg(x + 1, by1, 0, pImg[d->Checked ? 1 : 0]);
    // The label starts at x + 15: one pixel of margin, 12 of picture and a gap of 2.
    const int lx = x + 1 + kRadioSize + 2;
    ClrBlock(lx, by1, lx + lw, y + (h + f) / 2 + 2, d->Focus ? 1 : 0);
    if (text) LabelOut(lx, by1 + 1, 3, d->Font, text);
}

// Everything but IM_INIT, IM_SHOW and IM_KEY is the same for both.
template <class R>
int ToggleMessage(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm,
                  void (*show)(DIALOG*, DLGITEM*)) {
    R* d = Rec<R>(pItm);
    switch (Msg) {
    case IM_SET:
        if (n == 0) {
            if (!InitText(&d->Text, p)) return 0;
        } else if (n == 1) {
            // Changes this item alone; other buttons of the same radio group are not touched here.
            d->Checked = static_cast<int16_t>(DlgInt(p));
        } else {
            return 0;
        }
        break;
    case IM_GET:
        if (n != 0) return 0;
        *static_cast<int16_t*>(p) = d->Checked;
        return 1;
    case IM_GETFOCUS: d->Focus = 1; break;
    case IM_LOSEFOCUS: d->Focus = 0; break;
    // Returns at once, as the record is gone and the redraw below would read it.
    case IM_KILL: Kill<R>(pItm); return 1;
    default: return 0;
    }
    // Reached after a new text, a new state or a change of focus, which all alter the picture.
    if (DlgShown(pDlg)) show(pDlg, pItm);
    return 1;
}

// --- push button ------------------------------------------------------------

void IhBnShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHBUTTON* d = Rec<IHBUTTON>(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm);
    // The frame reaches past the item's own size. An item at (10, 20) with Width 60 and Depth 16
    // has its last corner at (71, 38).
    const int xx = x + pItm->Width + 1, yy = y + pItm->Depth + 2;
    const bool def = pItm->Flags & IF_DEFAULT;
    // The inner edge of a default button starts 2 pixels further in at the top and left, where its
    // frame is 3 pixels thick instead of 1.
    const int dd = def ? 2 : 0;
    SetColor(1);
    SetRule(0);
    // A default button has a 3-pixel frame all round; a normal one a raised
    // frame, 1 pixel at the top and left and 3 at the bottom and right.
    for (int i = 0; i < 3; ++i) {
        // For a normal button the top left corner stays put while the bottom right one moves in,
        // so the three rectangles share their top and left edges.
        const int e = def ? i : 0;
        Rectangle(x + e, y + e, xx - i, yy - i, 0);
    }
    // Rounds the inner corners, the top left with two short diagonals and the other three with a
    // dot each.
    Line(x + dd, y + dd + 2, x + dd + 2, y + dd);
    Line(x + dd + 1, y + dd + 2, x + dd + 3, y + dd);
    PlotDot(x + dd + 1, yy - 3);
    PlotDot(xx - 3, yy - 3);
    PlotDot(xx - 3, y + dd + 1);
    SetColor(0); // the cut outer corners
    PlotDot(x, y);
    PlotDot(xx, y);
    PlotDot(x, yy);
    PlotDot(xx, yy);
    Line(x, y + 1, x + 1, y);
    Line(xx - 1, y, xx, y + 1);
    Line(xx - 1, yy, xx, yy - 1);
    Line(x, yy - 1, x + 1, yy);
    SetColor(1);
    const int face = d->Focus ? 1 : 0;
    // The face is one block and four strips a pixel wide. They stop short of the inner corners, so
    // the rounding drawn above is not painted over.
    Fill(x + dd + 2, y + dd + 2, xx - 4, yy - 4, face);
    Fill(x + dd + 1, y + dd + 3, x + dd + 1, yy - 4, face);
    Fill(x + dd + 3, y + dd + 1, xx - 4, y + dd + 1, face);
    Fill(x + dd + 2, yy - 3, xx - 4, yy - 3, face);
    Fill(xx - 3, y + dd + 2, xx - 3, yy - 4, face);
    const char* text = Shown(d, pItm);
    if (text) {
        const int lw = LabelExt(d->Font, text), f = FontHeight(d->Font);
        // Centred by the label's width: Width 60 and a label of 40 leave 10 pixels on the left.
        LabelOut(x + (pItm->Width - lw) / 2, y + (pItm->Depth - f) / 2 + 1, 3, d->Font, text);
    }
}

// --- static text and group frame --------------------------------------------

template <class R, class I> int PlainInit(DLGITEM* pItm) {
    const auto* init = static_cast<const I*>(pItm->Init);
    // Here the item's Size counts, so a table can ask for a record larger than the type's own.
    R* d = NewRec<R>(pItm, true);
    if (!d) return 0;
    d->BckGnd = init ? init->BckGnd : 0;
    d->Font = init ? init->Font : FONT_NORMAL;
    d->Text = nullptr;
    return 1;
}

void IhStShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHSTATIC* d = Rec<IHSTATIC>(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm);
    Fill(x, y, x + pItm->Width - 1, y + pItm->Depth - 1, d->BckGnd);
    const char* text = Shown(d, pItm);
    if (!text) return;
    // TextOut, not LabelOut: an '&' shows as it is.
    const int w = TextExt(d->Font, text), f = FontHeight(d->Font);
    // A centred text wider than its item starts to the left of it: Width 40 and a text of 50 give
    // x - 5. Left-aligned text starts at x whatever its width.
    const int tx = (pItm->Flags & IF_LEFT) ? x : x + (pItm->Width - w) / 2;
    TextOut(tx, y + (pItm->Depth - f) / 2, 3, d->Font, text);
}

void IhGrShow(DIALOG* pDlg, DLGITEM* pItm) {
    const IHGROUP* d = Rec<IHGROUP>(pItm);
    const int x = ItemX(pDlg, pItm), y = ItemY(pDlg, pItm), f = FontHeight(d->Font);
    // Clears just the title line. The inside is left alone, so a new title does not wipe out items
    // drawn within the frame.
    Fill(x, y, x + pItm->Width - 1, y + f - 1, 0);
    // The top edge runs through the middle of the title line.
    Rectangle(x, y + f / 2, x + pItm->Width - 1, y + pItm->Depth - 1, 0);
    const char* text = Shown(d, pItm);
    if (!text) return;
    const int w = TextExt(d->Font, text);
    // Opens a gap in the top edge, hence after the rectangle. With f 14 and w 40 it clears x + 13
    // to x + 55, and the title starts at x + 14.
    ClrBlock(x + f - 1, y, x + f + w + 1, y + f - 1, d->BckGnd);
    TextOut(x + f, y, 3, d->Font, text);
}

template <class R>
int PlainMessage(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm,
                 void (*show)(DIALOG*, DLGITEM*)) {
    R* d = Rec<R>(pItm);
    switch (Msg) {
    case IM_SHOW:
        if (DlgShown(pDlg)) show(pDlg, pItm);
        return 1;
    case IM_SET:
        // A null p is valid and brings back the item's own text. An unknown sub-code or a failed
        // copy answers 0 and draws nothing.
        if (n != 0 || !InitText(&d->Text, p)) return 0;
        if (DlgShown(pDlg)) show(pDlg, pItm);
        return 1;
    case IM_LOSEFOCUS: return 1;
    case IM_KILL: Kill<R>(pItm); return 1;
    default: return 0; // never focused, no keys, no state
    }
}

} // namespace

int IhCheck(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_INIT) {
        // This writes to the item table itself, so the table must not be in read-only memory.
        pItm->Flags |= IF_PRESS; // its mnemonic toggles it
        return ToggleInit<IHCHECK, IHCKINIT>(pItm, n);
    }
    if (!pItm->Data) return Msg == IM_KILL;
    IHCHECK* d = Rec<IHCHECK>(pItm);
    switch (Msg) {
    case IM_SHOW:
        if (DlgShown(pDlg)) IhCkShow(pDlg, pItm);
        return 1;
    case IM_KEY:
        if (CharKey(static_cast<uint16_t>(n)) != kc::Space) return IK_PASS;
        // The negation leaves 0 or 1, even if IM_SET stored some other number.
        d->Checked = !d->Checked;
        if (DlgShown(pDlg)) IhCkShow(pDlg, pItm);
        return IK_CHANGED;
    default: return ToggleMessage<IHCHECK>(Msg, n, p, pDlg, pItm, IhCkShow);
    }
}

int IhRadio(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    // No IF_PRESS: the dialog procedure selects a radio button itself.
    if (Msg == IM_INIT) return ToggleInit<IHRADIO, IHRAINIT>(pItm, n);
    if (!pItm->Data) return Msg == IM_KILL;
    IHRADIO* d = Rec<IHRADIO>(pItm);
    switch (Msg) {
    case IM_SHOW:
        if (DlgShown(pDlg)) IhRaShow(pDlg, pItm);
        return 1;
    case IM_KEY:
        if (CharKey(static_cast<uint16_t>(n)) != kc::Space) return IK_PASS;
        d->Checked = 1; // Space never turns a radio button off
        if (DlgShown(pDlg)) IhRaShow(pDlg, pItm);
        // Reported even when the button was already on.
        return IK_CHANGED;
    default: return ToggleMessage<IHRADIO>(Msg, n, p, pDlg, pItm, IhRaShow);
    }
}

int IhButton(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_INIT) {
        const auto* init = static_cast<const IHBNINIT*>(pItm->Init);
        pItm->Flags |= IF_PRESS; // its mnemonic presses it
        IHBUTTON* d = NewRec<IHBUTTON>(pItm, false);
        if (!d) return 0;
        d->Font = init ? init->Font : FONT_NORMAL;
        d->Text = nullptr;
        // n tells whether the item starts with the focus, so the first drawing already shows it.
        d->Focus = static_cast<int16_t>(n);
        return 1;
    }
    if (!pItm->Data) return Msg == IM_KILL;
    IHBUTTON* d = Rec<IHBUTTON>(pItm);
    switch (Msg) {
    case IM_SHOW: break;
    case IM_SET:
        if (n != 0 || !InitText(&d->Text, p)) return 0;
        break;
    case IM_KEY: {
        const uint16_t key = CharKey(static_cast<uint16_t>(n));
        // The button does not act on the key or change its look; the answer tells the dialog
        // procedure that it was pressed.
        return key == kc::Enter || key == kc::Space ? IK_ACTIVATE : IK_PASS;
    }
    case IM_GETFOCUS: d->Focus = 1; break;
    case IM_LOSEFOCUS: d->Focus = 0; break;
    case IM_KILL: Kill<IHBUTTON>(pItm); return 1;
    default: return 0;
    }
    // Showing, a new text and a change of focus all end in a full redraw.
    if (DlgShown(pDlg)) IhBnShow(pDlg, pItm);
    return 1;
}

int IhStatic(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    // n is not passed on, because a static text has no focus to record.
    if (Msg == IM_INIT) return PlainInit<IHSTATIC, IHSTINIT>(pItm);
    if (!pItm->Data) return Msg == IM_KILL;
    return PlainMessage<IHSTATIC>(Msg, n, p, pDlg, pItm, IhStShow);
}

int IhGroup(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_INIT) return PlainInit<IHGROUP, IHGRINIT>(pItm);
    if (!pItm->Data) return Msg == IM_KILL;
    return PlainMessage<IHGROUP>(Msg, n, p, pDlg, pItm, IhGrShow);
}

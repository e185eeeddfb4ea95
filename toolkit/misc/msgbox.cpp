#include "toolkit/misc/msgbox.h"

#include "toolkit/dialog/dialog.h"
#include "toolkit/dialog/edit.h"
#include "toolkit/dialog/items.h"
#include "toolkit/dialog/standard.h"
#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/mem/mem.h"
#include "toolkit/mnu/mnu.h"
#include "toolkit/win/win.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kFont = FONT_NORMAL; // everything in a box is measured in it
constexpr int kTextMax = 1024;     // formatted text, terminator included
constexpr int kMaxLines = 10;
constexpr int kMaxButtons = 5;
constexpr int kFKeys = 10;

// Wider boxes would leave the screen; this one keeps its shadow on it.
constexpr int kMaxWidth = 626;
static_assert((kMaxWidth - 12) / 10 - 1 == MSGBOX_INPMAX,
              "the widest field's buffer: its cells less one, in the 10 x 11 font");

// The bar's area, saved while a box shows its own labels.
constexpr int kBarX1 = 31, kBarY1 = 190, kBarX2 = 639, kBarY2 = 199;

const uint16_t FKeyCodes[kFKeys] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00,
                                    0x4000, 0x4100, 0x4200, 0x4300, 0x4400};

// Item 0 the input field, items 1 to 5 the buttons; each box fills them in.
DLGITEM MsgItm[1 + kMaxButtons];
DIALOG MsgDlg = {0, 0, 0, 0, 0, MsgItm, DhStandard, nullptr, nullptr, -1};

// The message MsgWin shows, and its window.
char* Msg = nullptr;
PALWIN* Win = nullptr;

int Fh() {
    return FontHeight(kFont);
}

char* Format(const char* Fmt, va_list ap) {
    auto* text = static_cast<char*>(PalMalloc(kTextMax));
    if (text) std::vsnprintf(text, kTextMax, Fmt, ap); // longer texts are cut
    return text;
}

int Widest(char* const* lines, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i)
        w = std::max(w, TextExt(kFont, lines[i]));
    return w;
}

// Centred on the screen, never off its top or left edge.
int Centre(int screen, int size) {
    return std::max(0, (screen - size) / 2);
}

// The lines of a box or a message window, cut at the window's client edge.
void WriteLines(const PALWIN* win, char* const* lines, int n) {
    const int cell = TextExt(kFont, "M");
    const size_t fit = std::max(0, (win->Width - 4) / cell);
    SetColor(1);
    for (int i = 0; i < n; ++i) {
        const std::string line(lines[i], std::min(std::strlen(lines[i]), fit));
        TextOut(win->PosX + 4, win->PosY + (Fh() + 4) * i + 4, 0, kFont, line.c_str());
    }
}

// A function-key tag "[Fn]" or "[Fn:Label]" cut off a button's text: the key
// number (0 when there is none), and the bar label, which is the button's
// own text unless the tag gives one.
int TakeTag(char* text, char* tag, char** pLabel) {
    *tag = '\0';
    const char* p = tag + 2;
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
        n = std::min(n * 10 + (*p++ - '0'), 100);
    const char* from = text;
    size_t len = std::strlen(text);
    if (*p == ':') {
        from = p + 1;
        const char* end = std::strchr(from, ']');
        len = end ? static_cast<size_t>(end - from) : std::strlen(from);
    }
    while (len > 0 && *from == ' ')
        ++from, --len; // leading blanks skipped
    char* label = static_cast<char*>(PalMalloc(static_cast<uint16_t>(len + 1)));
    if (label) {
        std::memcpy(label, from, len);
        label[len] = '\0';
        StrNrml(label, label);
    }
    *pLabel = label;
    return n;
}

} // namespace

int StrSplit(char** pPtr, char* Txt, int Max) {
    if (!Txt || !*Txt) return 0;
    int n = 0;
    for (char* piece = Txt;;) {
        char* bar = std::strchr(piece, '|');
        if (bar) *bar = '\0'; // every bar goes, also past the last piece kept
        if (n < Max) pPtr[n++] = piece;
        if (!bar) return n;
        piece = bar + 1;
    }
}

char* StrNrml(char* Dst, const char* Src) {
    char* d = Dst;
    for (; *Src; ++Src)
        if (*Src != '&') *d++ = *Src == '\x13' ? '&' : *Src;
    *d = '\0';
    if (std::strspn(Dst, " ") != static_cast<size_t>(d - Dst))
        while (d > Dst && d[-1] == ' ')
            *--d = '\0';
    return Dst;
}

namespace {

// One message box while it is built and run: its text in lines, the input
// field's label and contents taken off the end, its buttons, and the
// function keys that press them. It owns the copies it makes.
struct Box {
    const char* title = nullptr;
    char* input = nullptr; // the caller's field buffer, or null
    char* text = nullptr;
    char* buttonCopy = nullptr;
    char* lines[kMaxLines] = {};
    int lineCount = 0;
    const char* label = nullptr; // the input field's
    char* contents = nullptr;    // what the input field starts with
    char* buttons[kMaxButtons] = {};
    int buttonCount = 0;
    int buttonWidth[kMaxButtons] = {};
    int buttonSum = 0; // all buttons side by side, with their gaps
    int focus = -1;
    // The bar's labels (F9 Cancel and F10 OK unless a button takes them),
    // the copies made of them, and the button each key presses.
    const char* fkeys[kFKeys] = {};
    char* fcopies[kFKeys] = {};
    int fbutton[kFKeys];
    bool showBar = false;
    int width = 0, depth = 0;

    ~Box() {
        PalFree(text);
        PalFree(buttonCopy);
        for (char* c : fcopies)
            PalFree(c);
    }
};

// The text's lines; with an input field, the last line is its contents
// and the one before it its label.
void SplitText(Box& box, const char* Btns) {
    box.buttonCopy = Btns ? PalStrdup(Btns) : nullptr;
    box.lineCount = StrSplit(box.lines, box.text, kMaxLines);
    box.buttonCount = StrSplit(box.buttons, box.buttonCopy, kMaxButtons);
    if (box.input && box.lineCount > 0) {
        box.contents = box.lines[--box.lineCount];
        if (box.lineCount > 0) box.label = box.lines[--box.lineCount];
    }
}

// Each button's text: "!" in front makes it the focus, a "[Fn]" tag gives
// it a function key and the bar's label for that key.
void ReadButtons(Box& box) {
    box.fkeys[8] = "Cancel";
    box.fkeys[9] = "OK";
    std::fill(box.fbutton, box.fbutton + kFKeys, -1);
    box.focus = box.buttonCount > 0 ? 0 : -1;
    for (int b = 0; b < box.buttonCount; ++b) {
        char* t = box.buttons[b];
        if (*t == '!') {
            ++t;
            box.focus = b;
        }
        if (char* tag = std::strstr(t, "[F")) {
            box.showBar = true;
            char* barLabel = nullptr;
            const int n = TakeTag(t, tag, &barLabel);
            if (n >= 1 && n <= kFKeys) {
                PalFree(box.fcopies[n - 1]); // a later button takes the key over
                box.fkeys[n - 1] = box.fcopies[n - 1] = barLabel;
                box.fbutton[n - 1] = b;
            } else {
                PalFree(barLabel);
            }
        }
        box.buttons[b] = t;
        box.buttonWidth[b] = LabelExt(kFont, t);
        box.buttonSum += box.buttonWidth[b] + 8;
    }
}

// The box's size, and its items: the input field first (item 0) when there
// is one, then the buttons in a row under the text, centred.
void LayOut(Box& box) {
    const int fh = Fh();
    const int nl = box.lineCount, nb = box.buttonCount;
    int maxLin = Widest(box.lines, nl);
    if (box.input)
        maxLin = std::max(maxLin, TextExt(kFont, box.contents ? box.contents : "") +
                                      LabelExt(kFont, box.label) + 48);
    box.depth = (fh + 4) * nl + (box.title ? fh + 4 : 0) + (box.input ? fh + 6 : 0) +
                (nb ? fh + 12 : 0) + 8;
    box.width = std::min(
        std::max({maxLin + 4, box.title ? TextExt(kFont, box.title) : 0, box.buttonSum}) + 8,
        kMaxWidth);

    const int first = box.input ? 0 : 1;
    MsgDlg.Width = static_cast<int16_t>(box.width);
    MsgDlg.Depth = static_cast<int16_t>(box.depth);
    MsgDlg.Items = &MsgItm[first];
    MsgDlg.ItmCnt = static_cast<int16_t>(nb + (box.input ? 1 : 0));
    MsgDlg.InitFocus = static_cast<int16_t>(box.input ? 0 : box.focus);
    const int y0 = (fh + 4) * nl + 4;
    // The field takes what Inp holds, scrolling where its label leaves it
    // fewer cells: a text given to it comes back whole.
    static const IHEDINIT field{nullptr, MSGBOX_INPMAX, kFont};
    if (box.input) {
        MsgItm[0] = {4,
                     static_cast<int16_t>(y0),
                     static_cast<int16_t>(box.width - 12),
                     static_cast<int16_t>(fh + 6),
                     0,
                     box.label,
                     &field,
                     IhEdit,
                     sizeof(IHEDIT),
                     nullptr};
    }
    const int by = box.input ? y0 + fh + 6 : y0;
    for (int b = 0, x = (box.width - box.buttonSum) / 2; b < nb; ++b) {
        // Only the focus button is the default; none is a cancel button.
        MsgItm[1 + b] = {static_cast<int16_t>(x),
                         static_cast<int16_t>(by),
                         static_cast<int16_t>(box.buttonWidth[b] + 4),
                         static_cast<int16_t>(fh + 8),
                         b == box.focus ? IF_DEFAULT : 0,
                         box.buttons[b],
                         nullptr,
                         IhButton,
                         sizeof(IHBUTTON),
                         nullptr};
        x += box.buttonWidth[b] + 8;
    }
}

// Shows the box (with its own key bar when a button has a function key)
// and runs it until a button is pressed, it is accepted or cancelled. The
// result is the dialog's: an item index, DR_ACCEPT or DR_CANCEL.
int Run(Box& box) {
    IMGHDR* savedBar = nullptr;
    if (box.showBar) {
        savedBar = static_cast<IMGHDR*>(GetImg(kBarX1, kBarY1, kBarX2, kBarY2, nullptr));
        ShowFKeys(box.fkeys);
    }
    InitDialog(&MsgDlg);
    if (box.contents && *box.contents) {
        size_t n = std::strlen(box.contents); // trailing blanks go, the first character stays
        while (n > 1 && box.contents[n - 1] == ' ')
            --n;
        box.contents[n] = '\0';
        SetDlgItem(&MsgDlg, 0, 0, box.contents);
    }
    ShowDialog(&MsgDlg, Centre(640, box.width), Centre(200, box.depth), box.title);
    if (MsgDlg.pWin) WriteLines(MsgDlg.pWin, box.lines, box.lineCount);

    int r;
    do {
        uint16_t key = 0;
        r = HandleDialog(&MsgDlg, &key);
        for (int k = 0; k < kFKeys; ++k)
            if (key == FKeyCodes[k] && box.fbutton[k] >= 0)
                r = box.fbutton[k] + (box.input ? 1 : 0); // its item
    } while (r < 0 && r != DR_ACCEPT && r != DR_CANCEL);

    if (box.input) GetDlgItem(&MsgDlg, 0, 0, box.input);
    CloseDialog(&MsgDlg);
    if (savedBar) {
        PutImg(kBarX1, kBarY1, 0, savedBar);
        PalFree(savedBar);
    }
    return r;
}

} // namespace

int MsgBox(const char* Title, const char* Fmt, char* Inp, const char* Btns, ...) {
    Box box;
    box.title = Title;
    box.input = Inp;
    if (Fmt) {
        va_list ap;
        va_start(ap, Btns);
        box.text = Format(Fmt, ap);
        va_end(ap);
    }
    SplitText(box, Btns);
    ReadButtons(box);
    LayOut(box);
    const int r = Run(box);
    return Inp && r > 0 ? r - 1 : r; // a button index either way
}

int AskYesNo(const char* Question) {
    const int r = MsgBox(Question, " ", nullptr, " &Yes [F3]| &No  [F6]");
    return r == 0 || r == DR_ACCEPT ? 1 : 0;
}

void MsgWin(const char* Title, const char* Fmt, ...) {
    PalFree(Msg);
    Msg = nullptr;
    if (Win) {
        CloseWin(Win); // the screen under it comes back
        Win = nullptr;
    }
    if (!Fmt) return;
    va_list ap;
    va_start(ap, Fmt);
    Msg = Format(Fmt, ap);
    va_end(ap);
    if (!Msg) return;
    char* lines[kMaxLines];
    const int nl = StrSplit(lines, Msg, kMaxLines);
    const int fh = Fh();
    const int depth = (fh + 4) * nl + (Title ? fh + 4 : 0) + 8;
    const int width =
        std::min(std::max(Widest(lines, nl) + 4, Title ? TextExt(kFont, Title) : 0) + 8, kMaxWidth);
    const int x = Centre(640, width), y = Centre(200, depth);
    Win = OpenWin(0x52, x, y, x + width, y + depth, Title);
    if (Win) WriteLines(Win, lines, nl);
}

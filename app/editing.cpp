#include "app/editing.h"

#include "app/directory.h"
#include "app/display.h"
#include "app/entries.h"
#include "app/extensions.h"
#include "app/hexnum.h"
#include "app/keynames.h"
#include "app/mainloop.h"
#include "app/menudlg.h"
#include "app/menufile.h"
#include "toolkit/dialog/dialog.h"
#include "toolkit/dialog/listbox.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/misc/msgbox.h"

#include <cstdio>
#include <cstring>

namespace kestrel {
namespace {

constexpr int kEditX = (640 - 402) / 2, kEditY = (200 - 170) / 2;
constexpr int kScratch = kSlots - 1; // EditFlags' entry, never filled by adding or pasting
constexpr char kDefaultsProgram[] = "(Spark default)";

struct Entry {
    char t[kTextSize], p[kTextSize], d[kTextSize];
    uint16_t k;
    int16_t f;
};

Entry Take(int i) {
    Entry e;
    std::memcpy(e.t, t[i], kTextSize);
    std::memcpy(e.p, p[i], kTextSize);
    std::memcpy(e.d, d[i], kTextSize);
    e.k = k[i];
    e.f = f[i];
    return e;
}

void Put(int i, const Entry& e) {
    std::memcpy(t[i], e.t, kTextSize);
    std::memcpy(p[i], e.p, kTextSize);
    std::memcpy(d[i], e.d, kTextSize);
    k[i] = e.k;
    f[i] = e.f;
}

// Entries `at` .. items move one slot down, leaving slot `at` free.
void OpenSlot(int at) {
    for (int i = items; i >= at; --i)
        Put(i + 1, Take(i));
    ++items;
}

// Entries behind `at` move one slot up over it.
void CloseSlot(int at) {
    for (int i = at; i < items; ++i)
        Put(i, Take(i + 1));
    --items;
}

bool TableFull() {
    if (items + 1 < kMaxAdded) return false;
    MsgBox("Add", "No room for new entries", nullptr, "OK");
    return true;
}

bool ClipboardHolds() {
    return t_clp[0] != '\0' || p_clp[0] != '\0' || d_clp[0] != '\0';
}

// The selected entry into the clipboard, as the mode gives it; false when
// a directory path does not fit an entry's directory.
bool ToClipboard() {
    if (filemode() && !PathFits(datafile, kTextSize, "Copy")) return false;
    CopyText(p_clp, p[sel]);
    CopyText(d_clp, d[sel]);
    CopyText(t_clp, t[sel]);
    k_clp = k[sel];
    f_clp = f[sel];
    if (extmode()) {
        d_clp[0] = '\0';
        k_clp = 0;
    } else if (filemode()) {
        CopyText(p_clp, t_clp);
        CopyText(d_clp, datafile);
        k_clp = 0;
    }
    return true;
}

// The Edit dialog's items from entry `sel`.
void FillEdit() {
    for (const char* row : DisplayTypes)
        LbAddString(&Edit, kEdDisplay, -1, row);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", k[sel]);
    SetDlgItem(&Edit, kEdProgram, 0, p[sel]);
    SetDlgItem(&Edit, kEdDirectory, 0, d[sel]);
    SetDlgItem(&Edit, kEdText, 0, t[sel]);
    SetDlgItem(&Edit, kEdHotKey, 0, hex);
    // 14 and 15 select no display: the list shows its last row.
    const int display = f[sel] & kFlagDisplay;
    LbSetPos(&Edit, kEdDisplay, display < kDisplayTypes ? display : kDisplayTypes - 1);
    SetDlgItem(&Edit, kEdLiteSleep, 1, DlgVal((f[sel] & kFlagLightSleep) != 0));
    SetDlgItem(&Edit, kEdInvokeSpark, 1, DlgVal((f[sel] & kFlagSpark) != 0));
    const int serial = (f[sel] & kFlagSerial) >> kSerialShift;
    SetDlgItem(&Edit, kEdWire, 1, DlgVal(serial == 0));
    SetDlgItem(&Edit, kEdInfrared, 1, DlgVal(serial == 1));
    SetDlgItem(&Edit, kEdOff, 1, DlgVal(serial == 2));
    char name[kKeyNameSize];
    GetKeyText(k[sel], name);
    if (name[0] != '\0') SetDlgItem(&Edit, kEdKeyName, 0, name);
}

int16_t Checked(int item) {
    int16_t on = 0;
    GetDlgItem(&Edit, item, 0, &on);
    return on ? 1 : 0;
}

// Entry `sel` from the accepted Edit dialog; the settings word is made
// anew, so bits the dialog does not show are 0.
void StoreEdit() {
    GetDlgItem(&Edit, kEdProgram, 0, p[sel]);
    GetDlgItem(&Edit, kEdDirectory, 0, d[sel]);
    GetDlgItem(&Edit, kEdText, 0, t[sel]);
    char hex[kKeyCodeText];
    GetDlgItem(&Edit, kEdHotKey, 0, hex);
    uint16_t code;
    if (ReadHex(hex, &code)) k[sel] = code;
    const int display = LbGetPos(&Edit, kEdDisplay);
    f[sel] = static_cast<int16_t>(
        (display < 0 ? 0 : display) + kFlagLightSleep * Checked(kEdLiteSleep) +
        (1 << kSerialShift) * Checked(kEdInfrared) + (2 << kSerialShift) * Checked(kEdOff) +
        kFlagSpark * Checked(kEdInvokeSpark));
    modified = 1;
}

} // namespace

void AddItem() {
    if (TableFull()) return;
    const int at = sel < 0 ? 0 : sel;
    OpenSlot(at);
    sel = static_cast<int16_t>(at);
    t[sel][0] = p[sel][0] = d[sel][0] = '\0';
    k[sel] = 0;
    f[sel] = f_def;
    if (EditItem() != 1) {
        CloseSlot(sel);
        if (sel > items) sel = items;
    }
    SetDisplay(0);
}

int EditItem() {
    if (sel < 0) return 0;
    ShowFKeys(MenuKeyLabels);
    if (extmode()) return EditExt();
    InitDialog(&Edit);
    FillEdit();
    ShowDialog(&Edit, kEditX, kEditY, kEditCaption);
    int result = 0;
    if (HandleDialog(&Edit, nullptr) == DR_ACCEPT) {
        StoreEdit();
        result = 1;
    }
    CloseDialog(&Edit);
    ShowFKeys(KeyLabels);
    ShowSel();
    return result;
}

void CopyItem() {
    if (items < 0 || sel < 0) return;
    ToClipboard();
}

void CutItem() {
    if (items < 0 || sel < 0 || !ToClipboard()) return;
    CloseSlot(sel);
    if (sel > items) --sel;
    SetDisplay(0);
    modified = 1;
}

void PasteItem(int mod) {
    if (!ClipboardHolds() || TableFull()) return;
    modified = 1;
    const int at = sel + mod < 0 ? 0 : sel + mod;
    OpenSlot(at);
    CopyText(t[at], t_clp);
    CopyText(p[at], p_clp);
    CopyText(d[at], d_clp);
    k[at] = k_clp;
    f[at] = f_clp;
    // "After" keeps the selection where it was; into an empty list the
    // pasted entry is selected either way.
    sel = static_cast<int16_t>(at - mod < 0 ? 0 : at - mod);
    SetDisplay(0);
}

void DefineKey() {
    if (sel < 0) return;
    MsgWin("Define Key", "Press key for this entry.| <F10> aborts.");
    const uint16_t pressed = GetKey();
    MsgWin(nullptr, nullptr);
    if (pressed == kKeyF10) return;
    char name[kKeyNameSize];
    GetKeyText(pressed, name);
    if (name[0] == '\0') {
        MsgBox("Info", "This key can not be used.", nullptr, " OK ");
        return;
    }
    k[sel] = pressed;
    modified = 1;
}

void EditTitle() {
    if (!FitsInputBox(ftitle, "Title")) return;
    ShowFKeys(MenuKeyLabels);
    // The box hands its field back also when cancelled: only an accepted
    // title replaces the menu's.
    char text[MSGBOX_INPMAX];
    if (MsgBox("Title", "Enter new title: |%s", text, nullptr, InputRoom(ftitle).c_str()) ==
        DR_ACCEPT) {
        CopyText(ftitle, text);
        SetTitle(ftitle);
        modified = 1;
    }
    ShowFKeys(KeyLabels);
}

std::string InputRoom(const char* text) {
    std::string room = text;
    // Blanks alone would be kept as one blank.
    if (!room.empty() && room.size() < MSGBOX_INPMAX - 1) room.resize(MSGBOX_INPMAX - 1, ' ');
    return room;
}

bool FitsInputBox(const char* text, const char* caption) {
    const size_t n = std::strlen(text);
    if (n < MSGBOX_INPMAX) return true;
    MsgBox(caption, "Too long to edit here:|%d characters, the box holds %d.", nullptr, "OK",
           static_cast<int>(n), MSGBOX_INPMAX - 1);
    return false;
}

void EditFlags() {
    // Slot 100 is the scratch entry; a menu of 101 entries gets its last
    // one back afterwards.
    const Entry kept = Take(kScratch);
    const int16_t was = sel;
    Entry defaults{};
    CopyText(defaults.p, kDefaultsProgram);
    defaults.f = f_def;
    Put(kScratch, defaults);
    sel = kScratch;
    if (EditItem() == 1) f_def = f[kScratch];
    Put(kScratch, kept);
    sel = was;
    ShowSel();
}

} // namespace kestrel

#include "app/menudlg.h"

#include "app/entries.h"
#include "toolkit/dialog/edit.h"
#include "toolkit/dialog/items.h"
#include "toolkit/dialog/listbox.h"
#include "toolkit/dialog/standard.h"

#include <cstdint>

namespace kestrel {

LabelSet KeyLabels = {"Help",   "Add ", "Edit", "Cut",  "Paste",
                      "DefKey", "Jump", "Disp", "Quit", "Exit"};
LabelSet KeyFileLabels = {"Help", "Edit", "Props",  "Delete", nullptr,
                          "Exec", "Menu", "Extens", "Quit",   "Exit"};
LabelSet KeyExtLabels = {"Help",  "Add ", "Edit",  "Cut",  "Paste",
                         nullptr, "Menu", "Files", "Quit", "Exit"};
LabelSet MenuKeyLabels = {nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, "Quit",  "Exit"};

namespace {

constexpr uint16_t kSeparator = MI_SEPARATOR | MI_SKIP;
constexpr uint16_t kFiller = MI_SKIP;
constexpr uint16_t kBarFlags = MF_HORIZONTAL | MF_FULLSIZE;

// Blanks that push "&Help" and "&Quit" to the right end of a bar.
constexpr char kFiller34[] = "                                  ";
constexpr char kFiller28[] = "                            ";
static_assert(sizeof kFiller34 == 35 && sizeof kFiller28 == 29);

constexpr MENUITEM Key(const char* text, uint16_t code) {
    return {text, MI_KEY, code};
}
constexpr MENUITEM Separator() {
    return {nullptr, kSeparator, 0};
}

template <int N> constexpr MENU Menu(uint16_t flags, MENUITEM (&items)[N]) {
    return {nullptr, flags, 0, 0, N, N, items};
}

MENUITEM FileMnuItms[] = {
    Key("&Save", 0x5500), Key("&Name", 0x5900), Separator(),
    Key("&Quit", 0x4300), Key("E&xit", 0x4400),
};
MENUITEM EdtMnuItms[] = {
    Key("&Add...", 0x3C00),           Key("&Edit...", 0x3D00),     Key("&Cut", 0x3E00),
    Key("Paste &before", 0x3F00),     Key("&Paste after", 0x5800), Key("&Title...", 0x5600),
    Key("&Spark default...", 0x5A00),
};
MENUITEM HelpMnuItms[] = {Key("&Help...", 0x3B00), Key("&About...", 0x5400)};
MENUITEM ExtFileMnuItms[] = {Key("&Files", 0x4200), Separator(), Key("&Quit", 0x4300),
                             Key("E&xit", 0x4400)};
MENUITEM ExtEdtMnuItms[] = {
    Key("&Add...", 0x3C00),       Key("&Edit...", 0x3D00),     Key("&Cut", 0x3E00),
    Key("Paste &before", 0x3F00), Key("&Paste after", 0x5800),
};
// No "E&xit" here: its letter would be that of "E&xecute", and F10 exits
// in every mode.
MENUITEM DirFileMnuItms[] = {
    Key("&Properties...", 0x3D00), Key("Ex&tensions...", 0x4200), Key("E&xecute", 0x4000),
    Key("&Edit", 0x3C00),          Key("&Delete", 0x3E00),        Separator(),
    Key("&Quit", 0x4300),
};

MENU FileMenu = Menu(MF_PULLDOWN, FileMnuItms);
MENU EdtMenu = Menu(MF_PULLDOWN, EdtMnuItms);
// One table in all three bars, so its current item is shared.
MENU HelpMenu = Menu(MF_PULLDOWN, HelpMnuItms);
MENU ExtFileMenu = Menu(MF_PULLDOWN, ExtFileMnuItms);
MENU ExtEdtMenu = Menu(MF_PULLDOWN, ExtEdtMnuItms);
MENU DirFileMenu = Menu(MF_PULLDOWN, DirFileMnuItms);

MENUITEM TopMnuItms[] = {
    {"&File", MI_SUBMENU, MenuAct(&FileMenu)},
    {"&Edit", MI_SUBMENU, MenuAct(&EdtMenu)},
    {kFiller34, kFiller, 0},
    {"&Help", MI_SUBMENU, MenuAct(&HelpMenu)},
    Key("&Quit", 0x4300),
};
MENUITEM DirTopMnuItms[] = {
    {"&File", MI_SUBMENU, MenuAct(&DirFileMenu)}, Key("&Menu", 0x4100), {kFiller34, kFiller, 0},
    {"&Help", MI_SUBMENU, MenuAct(&HelpMenu)},    Key("&Quit", 0x4300),
};
MENUITEM ExtTopMnuItms[] = {
    {"&File", MI_SUBMENU, MenuAct(&ExtFileMenu)},
    {"&Edit", MI_SUBMENU, MenuAct(&ExtEdtMenu)},
    Key("&Menu", 0x4100),
    {kFiller28, kFiller, 0},
    {"&Help", MI_SUBMENU, MenuAct(&HelpMenu)},
    Key("&Quit", 0x4300),
};

} // namespace

MENU TopMenu = Menu(kBarFlags, TopMnuItms);
MENU DirTopMenu = Menu(kBarFlags, DirTopMnuItms);
MENU ExtTopMenu = Menu(kBarFlags, ExtTopMnuItms);

const char* const DisplayTypes[kDisplayTypes] = {
    "CGA 40x25", "CGA 40x16", "CGA 64x18", "CGA 80x25",  "b/w 40x25",  "b/w 40x16",  "b/w 64x18",
    "b/w 80x25", "MDA 40x16", "MDA 80x25", "Zoom 40x25", "Zoom 40x16", "Zoom 64x18", "Zoom 80x25",
};

namespace {

// An extension has at most three characters.
constexpr int16_t kExtensionText = 4;
constexpr uint32_t kRadioGroup1 = 1;

const IHEDINIT EDPROGRAM = {"", kTextSize, FONT_NORMAL};
const IHEDINIT EDDIRECT = {"", kTextSize, FONT_NORMAL};
const IHEDINIT EDTEXT = {"", kTextSize, FONT_NORMAL};
const IHEDINIT EDHOTKEY = {"", kKeyCodeText, FONT_NORMAL};
const IHSTINIT STKEYTEXT = {0, FONT_NORMAL};
const IHLBINIT LBDTYPE = {FONT_NORMAL};
const IHEDINIT EDEXT = {"", kExtensionText, FONT_NORMAL};
const IHEDINIT EDDOSCMD = {"", kTextSize, FONT_NORMAL};

constexpr int16_t kEdit = sizeof(IHEDIT), kStatic = sizeof(IHSTATIC), kGroup = sizeof(IHGROUP),
                  kCheck = sizeof(IHCHECK), kList = sizeof(IHLISTBOX), kRadio = sizeof(IHRADIO);

DLGITEM EditItems[] = {
    {5, 6, 384, 14, 0, "&Program:  ", &EDPROGRAM, IhEdit, kEdit, nullptr},
    {5, 25, 384, 14, 0, "&Directory:", &EDDIRECT, IhEdit, kEdit, nullptr},
    {5, 44, 384, 14, 0, "&Text:     ", &EDTEXT, IhEdit, kEdit, nullptr},
    {5, 64, 178, 14, 0, "&Key code: ", &EDHOTKEY, IhEdit, kEdit, nullptr},
    {197, 65, 40, 13, 0, "Key:", nullptr, IhStatic, kStatic, nullptr},
    {243, 64, 94, 14, 0, "", &STKEYTEXT, IhStatic, kStatic, nullptr},
    {6, 80, 386, 74, 0, "Spark", nullptr, IhGroup, kGroup, nullptr},
    {11, 94, 15, 15, 0, "Invoke &Spark", nullptr, IhCheck, kCheck, nullptr},
    {11, 132, 15, 15, 0, "&Lite sleep", nullptr, IhCheck, kCheck, nullptr},
    {152, 92, 108, 60, 0, "Displa&y:  ", &LBDTYPE, IhListBox, kList, nullptr},
    {271, 89, 116, 62, 0, "Serial", nullptr, IhGroup, kGroup, nullptr},
    {277, 105, 0, 0, kRadioGroup1, "&Wire", nullptr, IhRadio, kRadio, nullptr},
    {277, 123, 0, 0, kRadioGroup1, "&Infra red", nullptr, IhRadio, kRadio, nullptr},
    {277, 142, 0, 0, kRadioGroup1, "&Off", nullptr, IhRadio, kRadio, nullptr},
};
static_assert(sizeof EditItems / sizeof EditItems[0] == 14 && kEdOff == 13);

DLGITEM ExtensionItems[] = {
    {6, 7, 202, 14, 0, "File extension: ", &EDEXT, IhEdit, kEdit, nullptr},
    {36, 26, 370, 14, 0, "DOS Command: ", &EDDOSCMD, IhEdit, kEdit, nullptr},
};

// The name field has no init record: it takes what its window shows, 14
// characters, enough for any 8.3 name.
DLGITEM PropsItems[] = {
    {3, 12, 272, 14, 0, "File &name: ", nullptr, IhEdit, kEdit, nullptr},
    {123, 30, 15, 15, 0, " &Read only", nullptr, IhCheck, kCheck, nullptr},
    {123, 43, 15, 15, 0, " &Hidden", nullptr, IhCheck, kCheck, nullptr},
    {123, 56, 15, 15, 0, " &System", nullptr, IhCheck, kCheck, nullptr},
    {123, 69, 15, 15, 0, " &Archive", nullptr, IhCheck, kCheck, nullptr},
};

template <int N> constexpr DIALOG Dialog(int16_t width, int16_t depth, DLGITEM (&items)[N]) {
    return {width, depth, 0, 0, N, items, DhStandard, nullptr, nullptr, 0};
}

} // namespace

DIALOG Edit = Dialog(402, 170, EditItems);
DIALOG Extension = Dialog(418, 58, ExtensionItems);
DIALOG Properties = Dialog(282, 98, PropsItems);

} // namespace kestrel

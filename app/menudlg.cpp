#include "app/menudlg.h"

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

} // namespace kestrel

// dlgdemo: the menus and dialogs at a glance. A menu bar with pull-downs,
// then a dialog with every item type, then a yes/no box. Ends with exit
// status 0 after Yes, 1 after No, so a key script can tell them apart.
#include "toolkit/dialog/dialog.h"
#include "toolkit/dialog/edit.h"
#include "toolkit/dialog/items.h"
#include "toolkit/dialog/listbox.h"
#include "toolkit/dialog/standard.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"
#include "toolkit/mnu/mnu.h"

#include <initializer_list>

namespace {

const char* const kLabels[10] = {"Help",  nullptr, nullptr, nullptr,  nullptr,
                                 nullptr, nullptr, nullptr, "Cancel", "OK"};

MENUITEM FileItems[] = {{"&Open", MI_KEY, 0x3C00},
                        {"&Save      Shift+F2", MI_KEY, 0x5500},
                        {nullptr, 0x88, 0},
                        {"&Print", MI_KEY | MI_DIMMED, 0x3F00},
                        {"E&xit", MI_KEY, 0x4400}};
MENU FileMenu = {nullptr, MF_PULLDOWN, 0, 0, 5, 5, FileItems};
MENUITEM EditItems[] = {
    {"Cu&t", MI_KEY, 0xD400}, {"&Copy", MI_KEY, 0xD500}, {"&Paste", MI_KEY, 0xD600}};
MENU EditMenu = {nullptr, MF_PULLDOWN, 0, 0, 3, 3, EditItems};
MENUITEM BarItems[] = {{"&File", MI_SUBMENU, MenuAct(&FileMenu)},
                       {"&Edit", MI_SUBMENU, MenuAct(&EditMenu)},
                       {"                    ", MI_SKIP, 0},
                       {"&Help", MI_KEY, 0x3B00}};
MENU BarMenu = {nullptr, MF_HORIZONTAL | MF_FULLSIZE, 0, 0, 4, 4, BarItems};

IHEDINIT TitleInit = {"Notes", 30, FONT_NORMAL};
IHCKINIT LiteInit = {FONT_NORMAL, 1};
IHRAINIT WireInit = {FONT_NORMAL, 1};
DLGITEM EditDlgItems[] = {
    {8, 6, 272, 0, 0, "&Title: ", &TitleInit, IhEdit, sizeof(IHEDIT), nullptr},
    {8, 26, 180, 80, 0, "&Files", nullptr, IhListBox, sizeof(IHLISTBOX), nullptr},
    {200, 26, 150, 62, 0, "Serial port", nullptr, IhGroup, sizeof(IHGROUP), nullptr},
    {212, 44, 0, 0, 1, "&Wire", &WireInit, IhRadio, 0, nullptr},
    {212, 58, 0, 0, 1, "&Infrared", nullptr, IhRadio, 0, nullptr},
    {212, 72, 0, 0, 1, "O&ff", nullptr, IhRadio, 0, nullptr},
    {200, 92, 15, 15, 0, "&Lite sleep", &LiteInit, IhCheck, 0, nullptr},
    {8, 112, 180, 14, 0, "One entry", nullptr, IhStatic, sizeof(IHSTATIC), nullptr},
    {200, 112, 60, 15, IF_DEFAULT, "OK", nullptr, IhButton, 0, nullptr},
    {275, 112, 60, 15, IF_CANCEL, "&Cancel", nullptr, IhButton, 0, nullptr},
};
DIALOG EditDlg = {370, 150, 0, 0, 10, EditDlgItems, DhStandard, nullptr, nullptr, -1};

} // namespace

int main() {
    if (!PalInit(1)) FatalExit("Program is for hp palmtop only.", 1);
    ShowTopTime(" Menus and dialogs", 1);
    ShowFKeys(kLabels);
    HandleMenu(&BarMenu, 6, 10);

    InitDialog(&EditDlg);
    for (const char* s : {"AUTOEXEC.BAT", "CONFIG.SYS", "KESTREL.EXE", "MENU.DAT", "NOTES.TXT",
                          "SPARK.EXE", "ZZZ.TXT"})
        LbAddString(&EditDlg, 1, -2, s);
    ShowDialog(&EditDlg, 130, 20, "Edit entry");
    HandleDialog(&EditDlg, nullptr);
    CloseDialog(&EditDlg);

    const int yes = AskYesNo("Leave the demo?");
    PalDeInit(1);
    return yes ? 0 : 1;
}

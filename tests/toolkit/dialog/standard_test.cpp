#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/dialog/items.h"

#include <string>

namespace {

using namespace key;

enum { kName, kLite, kWire, kInfra, kOff, kOk, kCancel, kNote };

// A settings dialog with every kind of focus stop.
class StandardTest : public DialogTest {
  protected:
    std::vector<DLGITEM> items_ = {
        {10, 5, 0, 0, 0, "&Name: ", nullptr, IhEdit, sizeof(IHEDIT), nullptr},
        {10, 25, 15, 15, 0, "&Lite sleep", nullptr, IhCheck, 0, nullptr},
        {10, 50, 0, 0, 1, "&Wire", nullptr, IhRadio, 0, nullptr},
        {10, 65, 0, 0, 1, "&Infrared", nullptr, IhRadio, 0, nullptr},
        {10, 80, 0, 0, 1, "O&ff", nullptr, IhRadio, 0, nullptr},
        {200, 90, 40, 15, IF_DEFAULT, "OK", nullptr, IhButton, 0, nullptr},
        {260, 90, 60, 15, IF_CANCEL, "&Cancel", nullptr, IhButton, 0, nullptr},
        {200, 30, 150, 15, 0, "Note", nullptr, IhStatic, sizeof(IHSTATIC), nullptr},
    };
    IHEDINIT name_ = {"palmtop", 20, FONT_NORMAL};
    DIALOG dlg_ = {400, 120, 0, kName, 8, nullptr, DhStandard, nullptr, nullptr, -1};

    void SetUp() override {
        DialogTest::SetUp();
        items_[kName].Width = -15;
        items_[kName].Init = &name_;
        dlg_.Items = items_.data();
    }
    // Runs the dialog from scratch with Wire selected.
    int Run(std::vector<uint16_t> keys) {
        Open(dlg_);
        SetDlgItem(&dlg_, kWire, 1, DlgVal(1));
        return Handle(dlg_, std::move(keys));
    }
    std::string Radios() {
        std::string s;
        for (int i = kWire; i <= kOff; ++i)
            s += State(dlg_, i) ? '1' : '0';
        return s;
    }
};

struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
    int focus;
    const char* radios;
    int lite;
};

TEST_F(StandardTest, KeysMoveTheFocusAndEndTheDialog) {
    const Case cases[] = {
        {"F10 accepts", {F(10)}, DR_ACCEPT, kName, "100", 0},
        {"F9 cancels", {F(9)}, DR_CANCEL, kName, "100", 0},
        {"Esc presses the cancel button", {Esc}, kCancel, kCancel, "100", 0},
        {"Enter in the field presses the default button", {Enter}, kOk, kOk, "100", 0},
        {"Enter on another button presses that one",
         {Tab, Tab, Tab, Tab, Tab, Tab, Enter},
         kCancel,
         kCancel,
         "100",
         0},
        {"Space presses a button too", {ShiftTab, Space}, kCancel, kCancel, "100", 0},
        {"Tab walks past the radios without selecting",
         {Tab, Tab, Tab, F(10)},
         DR_ACCEPT,
         kInfra,
         "100",
         0},
        {"Down onto a radio selects it", {Tab, Down, Down, F(10)}, DR_ACCEPT, kInfra, "010", 0},
        {"Up selects too", {Tab, Down, Down, Down, Up, F(10)}, DR_ACCEPT, kInfra, "010", 0},
        {"Right and Left as Down and Up",
         {Tab, Right, Right, Left, F(10)},
         DR_ACCEPT,
         kWire,
         "100",
         0},
        {"Shift+Tab from the first wraps past the static text",
         {ShiftTab, ShiftTab, F(10)},
         DR_ACCEPT,
         kOk,
         "100",
         0},
        {"Tab from the last wraps to the first",
         {ShiftTab, Tab, F(10)},
         DR_ACCEPT,
         kName,
         "100",
         0},
        {"Alt+L chooses and toggles the check box", {Alt('l'), F(10)}, DR_ACCEPT, kLite, "100", 1},
        {"plain l goes to the field", {Ch('l'), F(10)}, DR_ACCEPT, kName, "100", 0},
        {"plain l from a button toggles", {ShiftTab, Ch('l'), F(10)}, DR_ACCEPT, kLite, "100", 1},
        {"Space on the check box toggles it back",
         {Alt('l'), Space, F(10)},
         DR_ACCEPT,
         kLite,
         "100",
         0},
        {"a radio's mnemonic selects it", {Alt('i'), F(10)}, DR_ACCEPT, kInfra, "010", 0},
        {"Space on a selected radio keeps it", {Alt('f'), Space, F(10)}, DR_ACCEPT, kOff, "001", 0},
        {"Space on an unselected one selects only it",
         {Tab, Tab, Tab, Space, F(10)},
         DR_ACCEPT,
         kInfra,
         "010",
         0},
        {"a button's mnemonic presses it", {Alt('c')}, kCancel, kCancel, "100", 0},
        {"a mnemonic nobody has is ignored", {Alt('q'), F(10)}, DR_ACCEPT, kName, "100", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.keys), c.result);
        EXPECT_EQ(GetFocus(&dlg_), c.focus);
        EXPECT_EQ(Radios(), c.radios);
        EXPECT_EQ(State(dlg_, kLite), c.lite);
        CloseDialog(&dlg_);
    }
}

TEST_F(StandardTest, EscWithoutACancelButtonCancels) {
    items_[kCancel].Flags = 0;
    EXPECT_EQ(Run({Esc}), DR_CANCEL);
    CloseDialog(&dlg_);
}

TEST_F(StandardTest, EnterWithoutADefaultButtonWalksTheFields) {
    items_[kOk].Flags = 0;
    EXPECT_EQ(Run({Enter, Enter, Enter, Enter, Enter, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&dlg_), kOk) << "five steps; a sixth Enter would press the button";
    CloseDialog(&dlg_);
    // Wrapping: from the last focusable item to the first.
    dlg_.InitFocus = kCancel;
    items_[kCancel].ItmProc = IhCheck; // a field that does not end the dialog on Enter
    EXPECT_EQ(Run({Enter, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&dlg_), kName);
    CloseDialog(&dlg_);
}

TEST_F(StandardTest, FocusStartingOnAStaticTextMovesOnTheFirstTab) {
    dlg_.InitFocus = kNote;
    EXPECT_EQ(Run({Tab, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&dlg_), kName);
    CloseDialog(&dlg_);
}

TEST_F(StandardTest, NoItemTakingTheFocusLeavesNone) {
    std::vector<DLGITEM> items = {{10, 10, 100, 15, 0, "a", nullptr, IhStatic, 0, nullptr},
                                  {10, 30, 100, 15, 0, "b", nullptr, IhStatic, 0, nullptr}};
    DIALOG d = Dialog(items, 0);
    Open(d);
    // Enter still looks for a field to go to, so only F10 ends it.
    EXPECT_EQ(Handle(d, {Tab, Enter, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&d), -1);
    CloseDialog(&d);
    // An empty dialog: Enter accepts, Esc cancels.
    DIALOG empty = {100, 50, 0, -1, 0, nullptr, DhStandard, nullptr, nullptr, -1};
    Open(empty);
    EXPECT_EQ(Handle(empty, {Tab, Enter}), DR_ACCEPT);
    EXPECT_EQ(Handle(empty, {Esc}), DR_CANCEL);
    CloseDialog(&empty);
}

TEST_F(StandardTest, SetFocusMovesOnlyToItemsThatTakeIt) {
    Open(dlg_);
    EXPECT_EQ(SetFocus(&dlg_, kNote), 0);
    EXPECT_EQ(GetFocus(&dlg_), kName) << "the field takes the focus back";
    EXPECT_EQ(SetFocus(&dlg_, kOk), 1);
    EXPECT_EQ(GetFocus(&dlg_), kOk);
    EXPECT_EQ(SetFocus(&dlg_, 99), 0);
    EXPECT_EQ(GetFocus(&dlg_), kOk);
    CloseDialog(&dlg_);
}

// An item that keeps the focus: nothing moves it away.
int Sticky(int Msg, int n, void* p, DIALOG* pDlg, DLGITEM* pItm) {
    if (Msg == IM_LOSEFOCUS) return 0;
    return IhButton(Msg, n, p, pDlg, pItm);
}

TEST_F(StandardTest, AnItemRefusingToLetGoKeepsTheFocus) {
    items_[kName] = {10, 5, 60, 15, 0, "&Name", nullptr, Sticky, 0, nullptr};
    EXPECT_EQ(Run({Tab, Down, Alt('l'), Esc, Enter}), kName);
    EXPECT_EQ(State(dlg_, kLite), 0);
    CloseDialog(&dlg_);
}

} // namespace

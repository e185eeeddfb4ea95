#include "toolkit/mnu/mnu.h"

#include "tests/toolkit/fixture.h"
#include "tests/toolkit/keyscript.h"
#include "toolkit/font/font.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/win/win.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kOpen = 0x3C00, kSave = 0x5500, kExit = 0x4400, kCut = 0xD400;
constexpr uint16_t kCopy = 0xD500, kHelp = 0x3B00;

// A bar as the launcher builds them: pull-downs, a blank spacer that is
// skipped, and a plain key entry.
class MenuTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
    int Run(std::vector<uint16_t> keys, MENU* menu = nullptr) {
        return Drive(*img_, std::move(keys),
                     [&] { return HandleMenu(menu ? menu : &bar_, 6, 10); });
    }

    MENUITEM file_items_[4] = {{"&Open", MI_KEY, kOpen},
                               {"&Save", MI_KEY, kSave},
                               {nullptr, 0x88, 0},
                               {"E&xit", MI_KEY, kExit}};
    MENU file_ = {nullptr, MF_PULLDOWN, 0, 0, 4, 4, file_items_};
    MENUITEM edit_items_[2] = {{"&Cut", MI_KEY, kCut}, {"C&opy", MI_KEY | MI_DIMMED, kCopy}};
    MENU edit_ = {nullptr, MF_PULLDOWN, 0, 0, 2, 2, edit_items_};
    MENUITEM bar_items_[4] = {{"&File", MI_SUBMENU, MenuAct(&file_)},
                              {"      ", MI_SKIP, 0},
                              {"&Edit", MI_SUBMENU, MenuAct(&edit_)},
                              {"&Help", MI_KEY, kHelp}};
    MENU bar_ = {nullptr, MF_HORIZONTAL | MF_FULLSIZE, 0, 0, 4, 4, bar_items_};
};

struct MenuCase {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
    int bar_item; // the bar's current entry afterwards
};

TEST_F(MenuTest, KeysChooseEntries) {
    using namespace key;
    const MenuCase cases[] = {
        {"f opens File, Enter chooses", {Ch('f'), Enter}, kOpen, 0},
        {"F does the same", {Ch('F'), Enter}, kOpen, 0},
        {"Alt+F matches nothing", {Alt('f'), Esc}, MR_ESCAPE, 0},
        {"Right goes past the spacer to Edit", {Ch('f'), Right, Enter}, kCut, 2},
        {"Left from Edit goes back to File", {Ch('e'), Left, Enter}, kOpen, 0},
        {"Right onto a key entry opens nothing", {Ch('e'), Right, Enter}, kHelp, 3},
        {"Up on the first bar entry goes to the last", {Up, Enter}, kHelp, 3},
        {"Left in the bar is Up", {Left, Enter}, kHelp, 3},
        {"Down in the bar opens the pull-down", {Down, Enter}, kOpen, 0},
        {"Space on a key entry of the bar does nothing", {End, Space, Enter}, kHelp, 3},
        {"the separator is stepped over downwards", {Ch('f'), Down, Down, Enter}, kExit, 0},
        {"and upwards", {Ch('f'), Up, Up, Enter}, kSave, 0},
        {"Down on the last entry wraps to the first", {Ch('f'), End, Down, Enter}, kOpen, 0},
        {"Home wraps to the first", {Ch('f'), Down, Home, Enter}, kOpen, 0},
        {"a pull-down's mnemonic chooses at once", {Ch('f'), Ch('x')}, kExit, 0},
        {"Esc in a pull-down returns to the bar", {Ch('f'), Esc, Right, Right, Enter}, kHelp, 3},
        {"Esc in the bar ends the menu", {Ch('f'), Esc, Esc}, MR_ESCAPE, 0},
        {"a dimmed entry still acts", {Ch('e'), Down, Enter}, kCopy, 2},
        {"unknown keys are ignored", {Ch('q'), F(3), Ch('e'), Enter}, kCut, 2},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        bar_.CurItem = file_.CurItem = edit_.CurItem = 0;
        EXPECT_EQ(Run(c.keys), c.result);
        EXPECT_EQ(bar_.CurItem, c.bar_item);
        EXPECT_EQ(bar_.pMnuWin, nullptr);
        EXPECT_EQ(file_.pMnuWin, nullptr);
    }
}

TEST_F(MenuTest, MenuReopensOnTheEntryItClosedOn) {
    EXPECT_EQ(Run({key::Ch('f'), key::Down, key::Esc, key::Esc}), MR_ESCAPE);
    EXPECT_EQ(file_.CurItem, 1);
    EXPECT_EQ(Run({key::Enter, key::Enter}), kSave);
}

TEST_F(MenuTest, ClosingEveryLevelPutsTheScreenBack) {
    Scatter();
    const gfx::Plane before = Plane();
    Run({key::Ch('f'), key::Right, key::Esc, key::Esc});
    EXPECT_TRUE(SameScreen(before));
}

int calls;
int KeepOpen(MENU*) {
    return ++calls < 3 ? MR_CONTINUE : 0x1234;
}
int CountsAsEsc(MENU*) {
    return MR_ESCAPE;
}

TEST_F(MenuTest, CallbackDecidesWhetherTheMenuStays) {
    MENUITEM items[] = {{"&Keep", MI_CALLBACK, MenuAct(KeepOpen)},
                        {"&Esc", MI_CALLBACK, MenuAct(CountsAsEsc)},
                        {"&None", 5, 0x1111}};
    MENU m = {nullptr, 0, 0, 0, 3, 3, items};
    calls = 0;
    EXPECT_EQ(Run({key::Enter, key::Enter, key::Enter}, &m), 0x1234);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Run({key::Ch('e')}, &m), MR_ESCAPE);
    // An entry of an unused action kind leaves the menu open.
    EXPECT_EQ(Run({key::Ch('n'), key::Esc}, &m), MR_ESCAPE);
}

TEST_F(MenuTest, SubMenusNestAndResultsTravelOut) {
    MENUITEM inner_items[] = {{"&Deep", MI_KEY, 0x2222}};
    MENU inner = {nullptr, 0, 0, 0, 1, 1, inner_items};
    MENUITEM outer_items[] = {{"&Plain", MI_KEY, 0x1111}, {"&More", MI_SUBMENU, MenuAct(&inner)}};
    MENU outer = {nullptr, 0, 0, 0, 2, 2, outer_items};
    EXPECT_EQ(Run({key::Ch('m'), key::Esc, key::Up, key::Enter}, &outer), 0x1111);
    EXPECT_EQ(Run({key::Ch('m'), key::Enter}, &outer), 0x2222);
    // Space opens a sub-menu; on a key entry it does nothing.
    EXPECT_EQ(Run({key::Space, key::Space, key::Enter}, &outer), 0x2222);
}

// Window sizes: text entries are the label plus 44 (pull-down) or 24 (bar)
// wide and the font height plus 6 deep; a separator 5 deep in a pull-down.
TEST_F(MenuTest, WindowIsSizedFromItsEntries) {
    CreateMenuWin(&file_, 100, 30);
    const PALWIN* w = file_.pMnuWin;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x1, 100);
    EXPECT_EQ(w->y1, 30);
    EXPECT_EQ(w->Width, 40 + 44);
    EXPECT_EQ(w->Depth, 17 + 17 + 5 + 17);
    EXPECT_EQ(w->x2, 100 + 84 + 1);
    EXPECT_EQ(w->y2, 30 + 56 + 1);
    CloseWin(file_.pMnuWin);

    // Moved to keep the frame and the shadow on the screen.
    CreateMenuWin(&file_, 600, 150);
    EXPECT_EQ(file_.pMnuWin->x1, 632 - 84);
    EXPECT_EQ(file_.pMnuWin->y1, 194 - 56);
    CloseWin(file_.pMnuWin);

    // A full-size bar reaches the right margin.
    CreateMenuWin(&bar_, 6, 10);
    EXPECT_EQ(bar_.pMnuWin->Width, 632 - 6);
    EXPECT_EQ(bar_.pMnuWin->Depth, 17);
    int x1, y1, x2, y2;
    GetItemDim(&bar_, 2, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 7 + (40 + 24) + (60 + 24));
    EXPECT_EQ(x2, x1 + 40 + 24 - 1);
    EXPECT_EQ(y1, 11);
    EXPECT_EQ(y2, 11 + 17 - 1);
    CloseWin(bar_.pMnuWin);
    bar_.pMnuWin = file_.pMnuWin = nullptr;
}

class ScrollingMenuTest : public MenuTest {
  protected:
    MENUITEM items_[6] = {{"&1 one", MI_KEY, 1},  {"&2 two", MI_KEY, 2},  {"&3 three", MI_KEY, 3},
                          {"&4 four", MI_KEY, 4}, {"&5 five", MI_KEY, 5}, {"&6 six", MI_KEY, 6}};
    MENU menu_ = {nullptr, 0, 0, 0, 3, 6, items_};

    // The arrow column of a shown entry: the 8 pixels left of the client's edge.
    bool ArrowRow(int item, int row, uint8_t bits) {
        int x1, y1, x2, y2;
        GetItemDim(&menu_, item, &x1, &y1, &x2, &y2);
        const int y = row < 0 ? y2 + 1 + row : y1 + row;
        for (int i = 0; i < 8; ++i)
            if (Px(x2 - 7 + i, y) != static_cast<bool>(bits & (0x80 >> i))) return false;
        return true;
    }
};

TEST_F(ScrollingMenuTest, ArrowsShowWhereMoreEntriesAre) {
    CreateMenuWin(&menu_, 50, 20);
    EXPECT_EQ(menu_.pMnuWin->Width, 70 + 44 + 9) << "the widest label, and the arrow column";
    ShowMenu(&menu_);
    EXPECT_TRUE(ArrowRow(2, -8, 0xFF)) << "down arrow on the last shown entry";
    EXPECT_TRUE(ArrowRow(2, -4, 0x81));
    EXPECT_FALSE(ArrowRow(0, 3, 0x81)) << "no up arrow at the top of the list";
    menu_.TopItem = 3;
    menu_.CurItem = 3;
    ShowMenu(&menu_);
    EXPECT_TRUE(ArrowRow(3, 0, 0xFF)) << "up arrow on the first shown entry";
    EXPECT_TRUE(ArrowRow(3, 3, 0x81));
    EXPECT_FALSE(ArrowRow(5, -4, 0x81)) << "no down arrow with nothing below";
    CloseWin(menu_.pMnuWin);
    menu_.pMnuWin = nullptr;
}

TEST_F(ScrollingMenuTest, MovingPastTheShownEntriesScrolls) {
    using namespace key;
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int cur, top, result;
    } const cases[] = {
        {"past the last shown entry scrolls by one", {Down, Down, Down, Esc}, 3, 1, MR_ESCAPE},
        {"PgDn moves ItmDisp - 1", {PgDn, Esc}, 2, 0, MR_ESCAPE},
        {"paging wraps", {PgDn, PgDn, PgDn, Esc}, 0, 0, MR_ESCAPE},
        {"End shows the last entries", {End, Esc}, 5, 3, MR_ESCAPE},
        {"Up from the first wraps to the last", {Up, Esc}, 5, 3, MR_ESCAPE},
        {"mnemonic of a hidden entry scrolls to it", {Ch('5')}, 4, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu_.CurItem = menu_.TopItem = 0;
        EXPECT_EQ(Run(c.keys, &menu_), c.result);
        EXPECT_EQ(menu_.CurItem, c.cur);
        EXPECT_EQ(menu_.TopItem, c.top);
    }
}

TEST_F(MenuTest, HighlightAndDimmingFillTheCell) {
    CreateMenuWin(&edit_, 100, 30);
    edit_.CurItem = 1;
    ShowMenu(&edit_);
    int x1, y1, x2, y2;
    // The dimmed and highlighted entry: every second pixel set through the
    // checkerboard, whatever the text.
    GetItemDim(&edit_, 1, &x1, &y1, &x2, &y2);
    int odd_set = 0, odd = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if ((x + y) % 2) {
                ++odd;
                odd_set += Px(x, y);
            }
    EXPECT_EQ(odd_set, odd);
    EXPECT_GT(Count(x1, y1, x2, y2), odd) << "the label shows on the other half";
    // Not highlighted and dimmed: those pixels are clear.
    ShowMenuItem(&edit_, 1, 0);
    odd_set = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if ((x + y) % 2) odd_set += Px(x, y);
    EXPECT_EQ(odd_set, 0);
    // A plain highlighted entry is a dark cell with the label cut out of it.
    ShowMenuItem(&edit_, 0, 1);
    GetItemDim(&edit_, 0, &x1, &y1, &x2, &y2);
    EXPECT_EQ(Count(x1, y1, x2, y1 + 1), (x2 - x1 + 1) * 2);
    EXPECT_LT(Count(x1 + 20, y1 + 2, x1 + 59, y1 + 12), 40 * 11);
    CloseWin(edit_.pMnuWin);
    edit_.pMnuWin = nullptr;
}

TEST_F(MenuTest, LabelsMeasureAndUnderlineTheirMnemonic) {
    EXPECT_EQ(LabelExt(FONT_NORMAL, "&File"), 40);
    EXPECT_EQ(LabelExt(FONT_SMALL, "File"), 32);
    EXPECT_EQ(LabelExt(FONT_NORMAL, nullptr), 0);
    EXPECT_EQ(LabelExt(FONT_NORMAL, "\x13&x"), 20);

    struct Case {
        const char* label;
        int from; // first underlined pixel from x, -1 for no underline
    } cases[] = {{"a&bc", 10},
                 {"&File", 0},
                 {"plain", -1},
                 {"\x13&x", 10},
                 {"R\x13"
                  "D",
                  -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClrBlock(0, 0, 639, 199, 0);
        SetColor(1);
        LabelOut(100, 50, 0, FONT_NORMAL, c.label);
        const int line = Count(90, 61, 200, 61);
        if (c.from < 0) {
            EXPECT_EQ(line, 0);
        } else {
            EXPECT_EQ(line, 10);
            EXPECT_TRUE(Px(100 + c.from, 61));
            EXPECT_TRUE(Px(100 + c.from + 9, 61));
        }
    }
    // 0x13 shows as '&': the same pixels as a literal ampersand label.
    ClrBlock(0, 0, 639, 199, 0);
    LabelOut(100, 50, 0, FONT_NORMAL,
             "R\x13"
             "D");
    const int with13 = Count(100, 50, 129, 60);
    ClrBlock(0, 0, 639, 199, 0);
    TextOut(100, 50, 0, FONT_NORMAL, "R&D");
    EXPECT_EQ(Count(100, 50, 129, 60), with13);
    EXPECT_GT(with13, 0);

    // 79 characters are drawn, 80 not at all.
    ClrBlock(0, 0, 639, 199, 0);
    SetColor(1);
    LabelOut(0, 0, 0, FONT_SMALL, std::string(80, 'M').c_str());
    EXPECT_EQ(Count(0, 0, 639, 7), 0);
    LabelOut(0, 0, 0, FONT_SMALL, std::string(79, 'M').c_str());
    EXPECT_GT(Count(0, 0, 639, 7), 0);
}

TEST(HorzKeyTest, BarTranslatesTheArrows) {
    EXPECT_EQ(HorzKey(0x4B00), 0x4800);
    EXPECT_EQ(HorzKey(0x4D00), 0x5000);
    EXPECT_EQ(HorzKey(0x5000), 0x0020);
    EXPECT_EQ(HorzKey(0x4800), 0x4800);
    EXPECT_EQ(HorzKey(0x000D), 0x000D);
}

} // namespace

#include "toolkit/dialog/listbox.h"

#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/dialog/items.h"

#include <cstdio>
#include <string>

namespace {

using namespace key;

class ListBoxTest : public DialogTest {
  protected:
    std::vector<DLGITEM> items_ = {
        {10, 10, 200, 60, 0, "&Files", nullptr, IhListBox, sizeof(IHLISTBOX), nullptr},
        {220, 10, 40, 15, 0, "&Done", nullptr, IhButton, 0, nullptr},
    };
    DIALOG dlg_ = {300, 100, 0, 0, 2, nullptr, DhStandard, nullptr, nullptr, -1};

    void SetUp() override {
        DialogTest::SetUp();
        dlg_.Items = items_.data();
        ASSERT_TRUE(InitDialog(&dlg_));
    }
    void TearDown() override {
        CloseDialog(&dlg_);
        DialogTest::TearDown();
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            char s[8];
            std::snprintf(s, sizeof s, "s%02d", i);
            LbAddString(&dlg_, 0, -1, s);
        }
    }
    // The list box has the first focus.
    void Show() { ASSERT_TRUE(ShowDialog(&dlg_, 100, 40, nullptr)); }
    const IHLISTBOX* Lb() { return static_cast<const IHLISTBOX*>(items_[0].Data); }
    std::string Strings() {
        std::string s;
        for (int i = 0; i < LbGetCount(&dlg_, 0); ++i)
            s += (i ? "," : "") + std::string(LbGetString(&dlg_, 0, i));
        return s;
    }
    // What was painted bit by bit equals a complete painting of the list.
    void ExpectAsIfPaintedAfresh() {
        const gfx::Plane now = Plane();
        items_[0].ItmProc(IM_SHOW, 0, nullptr, &dlg_, &items_[0]);
        std::string diff;
        for (int y = 0; y < 200 && diff.size() < 200; ++y)
            for (int x = 0; x < 640 && diff.size() < 200; ++x)
                if (Px(x, y) != static_cast<bool>(now.rows[y][x >> 3] & (0x80 >> (x & 7))))
                    diff += " " + std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(diff, "") << "cur " << Lb()->CurStr << " top " << Lb()->TopStr;
    }
    // Screen rows of display line j, and its columns inside the frame.
    int LineTop(int j) { return Y(dlg_, 0) + 11 + 3 + 11 * j; }
    int Left() { return X(dlg_, 0) + 1; }
    int Right() { return X(dlg_, 0) + 198; }
};

TEST_F(ListBoxTest, ShowsFourLinesInSixtyPixels) {
    EXPECT_EQ(Lb()->StrDisp, 4);
    EXPECT_EQ(Lb()->CurStr, -1);
    EXPECT_EQ(LbGetPos(&dlg_, 0), -1);
    EXPECT_EQ(LbGetCount(&dlg_, 0), 0);
}

TEST_F(ListBoxTest, FirstStringIsSelectedAndDrawnInverted) {
    Show();
    LbAddString(&dlg_, 0, -1, "alpha");
    EXPECT_EQ(LbGetPos(&dlg_, 0), 0);
    const int top = LineTop(0);
    // The line is dark from frame to frame, the text clear inside it.
    EXPECT_EQ(Count(Left() + 60, top, Right(), top + 10), (Right() - Left() - 59) * 11);
    EXPECT_LT(Count(Left(), top, Left() + 49, top + 10), 50 * 11);
    EXPECT_EQ(Count(Left(), LineTop(1), Right(), LineTop(4) - 1), 0);
    ExpectAsIfPaintedAfresh();
    // Without the focus the selected line is only outlined, dotted.
    SetFocus(&dlg_, 1);
    EXPECT_EQ(Count(Left() + 60, top + 1, Right() - 1, top + 9), 0);
    EXPECT_EQ(Count(Left() + 60, top, Left() + 159, top), 50);
    EXPECT_EQ(Count(Left() + 60, top + 10, Left() + 159, top + 10), 50);
    ExpectAsIfPaintedAfresh();
}

TEST_F(ListBoxTest, SortedInsertionKeepsByteOrder) {
    for (const char* s : {"C", "A", "B"})
        LbAddString(&dlg_, 0, -2, s);
    EXPECT_EQ(Strings(), "A,B,C");
    EXPECT_EQ(LbGetPos(&dlg_, 0), 2) << "the first string stays selected";
    const char* first = LbGetString(&dlg_, 0, 0);
    LbAddString(&dlg_, 0, -2, "A");
    EXPECT_EQ(Strings(), "A,A,B,C");
    EXPECT_EQ(LbGetString(&dlg_, 0, 0), first) << "an equal string goes after";
    LbAddString(&dlg_, 0, -2, "a");
    LbAddString(&dlg_, 0, -2, "");
    EXPECT_EQ(Strings(), ",A,A,B,C,a");
}

TEST_F(ListBoxTest, StringOperationsByIndex) {
    Fill(3);
    EXPECT_EQ(LbAddString(&dlg_, 0, 1, "new"), 1);
    EXPECT_EQ(Strings(), "s00,new,s01,s02");
    EXPECT_EQ(LbSetString(&dlg_, 0, 0, "first"), 1);
    EXPECT_EQ(LbDelString(&dlg_, 0, 2), 1);
    EXPECT_EQ(Strings(), "first,new,s02");
    // Bad indexes change nothing and still answer 1.
    EXPECT_EQ(LbAddString(&dlg_, 0, 4, "x"), 1);
    EXPECT_EQ(LbAddString(&dlg_, 0, -3, "x"), 1);
    EXPECT_EQ(LbSetString(&dlg_, 0, 3, "x"), 1);
    EXPECT_EQ(LbDelString(&dlg_, 0, 3), 1);
    EXPECT_EQ(LbSetPos(&dlg_, 0, 3), 1);
    EXPECT_EQ(Strings(), "first,new,s02");
    EXPECT_EQ(LbGetString(&dlg_, 0, 3), nullptr);
    EXPECT_EQ(LbGetString(&dlg_, 0, -1), nullptr);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 0);
    EXPECT_EQ(LbSetPos(&dlg_, 0, -1), 1);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 2) << "-1 selects the last";
    EXPECT_EQ(LbClear(&dlg_, 0), 1);
    EXPECT_EQ(LbGetCount(&dlg_, 0), 0);
    EXPECT_EQ(LbGetPos(&dlg_, 0), -1);
}

TEST_F(ListBoxTest, ManyStringsGrowAndShrinkTheSlots) {
    Fill(120);
    EXPECT_EQ(Lb()->StrAlloc, 150);
    for (int i = 0; i < 60; ++i)
        LbDelString(&dlg_, 0, 0);
    EXPECT_EQ(Lb()->StrAlloc, 100);
    EXPECT_EQ(LbGetString(&dlg_, 0, 0), std::string("s60"));
    LbClear(&dlg_, 0);
    EXPECT_EQ(Lb()->StrAlloc, 0);
    EXPECT_EQ(Lb()->Strings, nullptr);
}

TEST_F(ListBoxTest, OwnStorageHoldsAsManyStringsAsItsSlotCountOnAnyHost) {
    // Slots grow in steps of 50 up to the largest such count a signed 16-bit
    // StrAlloc holds: 32,750 strings, whatever a pointer's size.
    for (int i = 0; i < 33000; ++i)
        LbAddString(&dlg_, 0, -1, "x");
    EXPECT_EQ(LbGetCount(&dlg_, 0), 32750);
    EXPECT_EQ(Lb()->StrAlloc, 32750);
    EXPECT_STREQ(LbGetString(&dlg_, 0, 32749), "x");
}

TEST_F(ListBoxTest, InsertingAboveTheViewKeepsIt) {
    Fill(10);
    Show();
    LbSetPos(&dlg_, 0, -1);
    ASSERT_EQ(Lb()->TopStr, 6);
    const gfx::Plane before = Plane();
    LbAddString(&dlg_, 0, 6, "hidden");
    EXPECT_EQ(Lb()->TopStr, 7);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 10) << "the same string stays selected";
    EXPECT_TRUE(SameScreen(before));
    LbDelString(&dlg_, 0, 0);
    EXPECT_EQ(Lb()->TopStr, 6);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndStopAtTheEnds) {
    Fill(14);
    Show();
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int cur, top;
    } const cases[] = {
        {"Down from the last line scrolls by one", {Down, Down, Down, Down}, 4, 1},
        {"Up from the first line scrolls back", {Down, Down, Down, Down, Up, Up, Up, Up}, 0, 0},
        {"PgDn moves StrDisp - 1", {PgDn}, 3, 0},
        {"twice", {PgDn, PgDn}, 6, 3},
        {"End shows the last four", {End}, 13, 10},
        {"Down at the end stays", {End, Down}, 13, 10},
        {"Up within the view", {End, Up, Up}, 11, 10},
        {"PgUp from the end", {End, PgUp}, 10, 10},
        {"Home goes to the top", {End, Home}, 0, 0},
        {"Up at the start stays", {Up, PgUp}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LbSetPos(&dlg_, 0, 0);
        for (uint16_t k : c.keys) {
            EXPECT_EQ(Step(dlg_, k), DR_CONTINUE);
            ExpectAsIfPaintedAfresh();
        }
        EXPECT_EQ(Lb()->CurStr, c.cur);
        EXPECT_EQ(Lb()->TopStr, c.top);
    }
    EXPECT_EQ(Step(dlg_, Enter), 0) << "Enter ends the dialog with the list box";
}

TEST_F(ListBoxTest, LettersAndDigitsSearchWrapping) {
    for (const char* s : {"apple", "Banana", "avocado", "cherry", "5 a", "5 b"})
        LbAddString(&dlg_, 0, -1, s);
    Show();
    struct {
        uint16_t key;
        int cur;
    } const steps[] = {{Ch('a'), 2}, {Ch('A'), 0}, {Ch('b'), 1}, {Ch('z'), 1},
                       {Ch('5'), 4}, {Ch('5'), 5}, {Ch('5'), 4}, {Ch('c'), 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(static_cast<char>(s.key & 0xFF));
        EXPECT_EQ(Step(dlg_, s.key), DR_CONTINUE);
        EXPECT_EQ(LbGetPos(&dlg_, 0), s.cur);
        ExpectAsIfPaintedAfresh();
    }
    EXPECT_EQ(Step(dlg_, Ch('-')), DR_IGNORED) << "only letters and digits search";
}

TEST_F(ListBoxTest, InsertionsAndDeletionsRepaintOnlyWhatChanged) {
    Fill(6);
    Show();
    LbSetPos(&dlg_, 0, 3); // lines show 0..3, the selection on the last
    struct {
        const char* what;
        bool add;
        int index;
        int cur, top;
    } const ops[] = {
        {"insert within the view, above the selection", true, 1, 4, 1},
        {"insert below the view", true, 7, 4, 1},
        {"insert on the first shown line", true, 1, 5, 2},
        {"insert after the selection", true, 6, 5, 2},
        {"insert at the selection pushes it off the last line", true, 5, 6, 3},
        {"delete a shown string above the selection", false, 4, 5, 3},
        {"delete the selected string", false, 5, 5, 3},
        {"delete above the view", false, 0, 4, 2},
        {"delete the last, not shown", false, -1, 4, 2},
    };
    for (const auto& op : ops) {
        SCOPED_TRACE(op.what);
        if (op.add)
            LbAddString(&dlg_, 0, op.index, "ins");
        else
            LbDelString(&dlg_, 0, op.index);
        EXPECT_EQ(Lb()->CurStr, op.cur);
        EXPECT_EQ(Lb()->TopStr, op.top);
        ExpectAsIfPaintedAfresh();
    }
    SetFocus(&dlg_, 1);
    LbDelString(&dlg_, 0, 1);
    ExpectAsIfPaintedAfresh();
    while (LbGetCount(&dlg_, 0) > 0) {
        LbDelString(&dlg_, 0, -1);
        ExpectAsIfPaintedAfresh();
    }
    EXPECT_EQ(LbGetPos(&dlg_, 0), -1);
}

TEST_F(ListBoxTest, DeletingTheSelectedLastSelectsTheNewLast) {
    Fill(5);
    LbSetPos(&dlg_, 0, 4);
    LbDelString(&dlg_, 0, 4);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 3);
    LbDelString(&dlg_, 0, -1);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 2);
}

TEST_F(ListBoxTest, EmptyListTakesNoFocus) {
    std::vector<DLGITEM> items = {{10, 10, 200, 60, 0, "&List", nullptr, IhListBox, 0, nullptr},
                                  {220, 10, 40, 15, 0, "&One", nullptr, IhButton, 0, nullptr},
                                  {220, 40, 40, 15, 0, "&Two", nullptr, IhButton, 0, nullptr}};
    DIALOG d = Dialog(items, 1);
    Open(d);
    EXPECT_EQ(Handle(d, {Tab, Tab, F(10)}), DR_ACCEPT);
    EXPECT_EQ(GetFocus(&d), 1) << "Tab stepped over the list";
    EXPECT_EQ(SetFocus(&d, 0), 0);
    LbAddString(&d, 0, -1, "now");
    EXPECT_EQ(SetFocus(&d, 0), 1);
    CloseDialog(&d);
}

const char* Numbered(int16_t i) {
    static char s[16];
    std::snprintf(s, sizeof s, "line %d", i);
    return s;
}

TEST_F(ListBoxTest, CallbackModeKeepsOnlyACount) {
    EXPECT_EQ(LbSetCount(&dlg_, 0, 5), 0) << "no callback yet";
    EXPECT_EQ(LbSetCallBack(&dlg_, 0, Numbered), 1);
    EXPECT_EQ(LbSetCount(&dlg_, 0, 1000), 1);
    EXPECT_EQ(LbGetCount(&dlg_, 0), 1000);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 0);
    EXPECT_EQ(Lb()->Strings, nullptr);
    EXPECT_STREQ(LbGetString(&dlg_, 0, 999), "line 999");
    LbAddString(&dlg_, 0, -2, "sorted");
    EXPECT_EQ(LbGetCount(&dlg_, 0), 1000) << "no sorted place without the strings";
    Show();
    EXPECT_EQ(Step(dlg_, End), DR_CONTINUE);
    EXPECT_EQ(Lb()->TopStr, 996);
    ExpectAsIfPaintedAfresh();
    EXPECT_EQ(Step(dlg_, Ch('l')), DR_CONTINUE);
    EXPECT_EQ(LbGetPos(&dlg_, 0), 0) << "search wraps to the first line starting with l";
}

TEST_F(ListBoxTest, CallbackOnlyOnAnEmptyList) {
    Fill(1);
    EXPECT_EQ(LbSetCallBack(&dlg_, 0, Numbered), 0);
    EXPECT_STREQ(LbGetString(&dlg_, 0, 0), "s00");
}

TEST_F(ListBoxTest, LongStringsEndAtTheFrame) {
    Show();
    LbAddString(&dlg_, 0, -1, std::string(40, 'W').c_str());
    const int top = LineTop(0);
    EXPECT_TRUE(Px(Right() + 1, top + 5)) << "the frame";
    EXPECT_EQ(Count(Right() + 2, top, Right() + 8, top + 10), 0);
    // Label over the frame.
    EXPECT_EQ(Count(X(dlg_, 0), Y(dlg_, 0) + 13, X(dlg_, 0) + 199, Y(dlg_, 0) + 13), 200);
    EXPECT_GT(Count(X(dlg_, 0), Y(dlg_, 0), X(dlg_, 0) + 49, Y(dlg_, 0) + 10), 0);
}

} // namespace

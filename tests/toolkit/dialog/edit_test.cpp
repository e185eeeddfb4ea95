/*
 * Drives a two-field dialog with scripted keys and checks the edit field's text, cursor,
 * scrolling, clipboard traffic and pixels. The fixture owns the items and their init records; a
 * typical test fills init_, hooks it into items_[0], opens the dialog, sends keys and reads the
 * result through GetDlgItem. Text is read before CloseDialog, which releases the item data. Insert
 * mode is a global that outlives a dialog, so tests that press Ins depend on its value at the
 * start.
 */
#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/dialog/items.h"

#include <cstring>
#include <string>

namespace {

using namespace key;

class EditTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        dlg_.Items = items_.data();
    }
    // The field's text after the keys and F10, from a field that starts with
    // `text` and takes RealLen bytes.
    std::string Edit(const char* text, int16_t real_len, std::vector<uint16_t> keys) {
        // The record lives in the fixture, not on the stack, so items_[0].Init still points at
        // something valid after Edit returns.
        init_ = {text, real_len, FONT_NORMAL};
        items_[0].Init = &init_;
        Open(dlg_);
        keys.push_back(F(10));
        EXPECT_EQ(Handle(dlg_, std::move(keys)), DR_ACCEPT);
        // Sub-code 1 hands out a pointer to the text, so it is copied into a std::string while the
        // dialog is still open.
        const std::string got = Text(0);
        CloseDialog(&dlg_);
        return got;
    }
    std::string Text(int item) {
        char* buf = nullptr;
        EXPECT_TRUE(GetDlgItem(&dlg_, item, 1, &buf));
        return buf;
    }
    // Usable only between InitDialog and CloseDialog; Data is null before and after.
    IHEDIT* Field(int item = 0) { return static_cast<IHEDIT*>(items_[item].Data); }

    IHEDINIT init_ = {"", 30, FONT_NORMAL};
    IHEDINIT other_ = {"", 30, FONT_NORMAL};
    // Width -8 asks for a text window of eight character cells, 80 pixels at 10 a cell. The first
    // item has no init record until a test hooks one in; the second starts with other_. dlg_
    // points into this vector, so a test may replace elements but must not resize it.
    std::vector<DLGITEM> items_ = {
        {10, 10, -8, 0, 0, "&Text: ", nullptr, IhEdit, sizeof(IHEDIT), nullptr},
        {10, 40, -8, 0, 0, "&More: ", &other_, IhEdit, sizeof(IHEDIT), nullptr},
    };
    DIALOG dlg_ = {400, 100, 0, 0, 2, nullptr, DhStandard, nullptr, nullptr, -1};
};

struct Case {
    const char* what;
    const char* start;
    int16_t real_len;
    std::vector<uint16_t> keys;
    const char* text;
};

// A field opens with its whole text selected and the cursor at the end, and a cursor key drops the
// selection. So on "abc" Left moves from 3 to 2 and Backspace then removes the b, giving "ac".
// Where RealLen is 4, the last byte is for the terminator and three characters fit. Coming back by
// Shift+Tab selects everything again, which is why the s replaces "old" although End had dropped
// the selection.
TEST_F(EditTest, KeysEditTheText) {
    const Case cases[] = {
        {"focus selects all: typing replaces", "old", 30, {Ch('a')}, "a"},
        {"RealLen 4 takes three characters", "", 4, Type("abcd"), "abc"},
        {"set texts are cut to RealLen - 1 too", "abcdef", 4, {}, "abc"},
        {"Backspace on the selection empties", "old", 30, {Backspace}, ""},
        {"Del on the selection empties", "old", 30, {Del}, ""},
        {"Backspace at the start does nothing", "abc", 30, {Home, Backspace}, "abc"},
        {"Backspace before the cursor", "abc", 30, {Left, Backspace}, "ac"},
        {"Del at the cursor", "abc", 30, {Home, Del}, "bc"},
        {"Del at the end does nothing", "abc", 30, {End, Del}, "abc"},
        {"insert in the middle", "ac", 30, {Left, Ch('b')}, "abc"},
        {"Left then typing keeps the rest", "abc", 30, {Left, Left, Ch('X')}, "aXbc"},
        {"Right stops at the end", "ab", 30, {Home, Right, Right, Right, Ch('c')}, "abc"},
        {"overwrite in the middle replaces", "abc", 30, {Ins, Home, Ch('X')}, "Xbc"},
        {"overwrite at the end appends", "abc", 30, {Ins, End, Ch('d')}, "abcd"},
        {"overwrite replaces in a full text", "abc", 4, {Ins, Home, Ch('X'), Ch('Y')}, "XYc"},
        {"but appends nothing to it", "abc", 4, {Ins, End, Ch('d')}, "abc"},
        {"Esc brings back the text and selects it",
         "old",
         30,
         {Ch('n'), Ch('e'), Ch('w'), Esc, Ch('z')},
         "z"},
        {"Tab and Shift+Tab reach the dialog", "old", 30, {End, Tab, ShiftTab, Ch('s')}, "s"},
        {"Up and Down move the focus", "old", 30, {Down, Up, Ch('t')}, "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, and a case with Ins leaves the global at 0, which
        // would turn the next case into an overwrite test.
        InsMode = 1;
        EXPECT_EQ(Edit(c.start, c.real_len, c.keys), c.text);
    }
}

// The x replaces the selected text, so the first Esc has a change to undo and stays in the field.
// The second finds the old text in place and cancels the dialog.
TEST_F(EditTest, EscTwiceCancels) {
    init_ = {"old", 30, FONT_NORMAL};
    items_[0].Init = &init_;
    Open(dlg_);
    EXPECT_EQ(Step(dlg_, Ch('x')), DR_CONTINUE);
    EXPECT_EQ(Step(dlg_, Esc), DR_CONTINUE);
    EXPECT_EQ(Text(0), "old");
    EXPECT_EQ(Field()->SelFlag, 1);
    EXPECT_EQ(Step(dlg_, Esc), DR_CANCEL);
    CloseDialog(&dlg_);
}

// DR_CONTINUE means the field took the key even with nothing to delete. F1 is there for contrast:
// a key that nobody uses comes back as DR_IGNORED.
TEST_F(EditTest, BackspaceAtTheStartIsStillUsed) {
    Open(dlg_);
    EXPECT_EQ(Step(dlg_, Backspace), DR_CONTINUE);
    EXPECT_EQ(Step(dlg_, Backspace), DR_CONTINUE);
    EXPECT_EQ(Step(dlg_, F(1)), DR_IGNORED);
    CloseDialog(&dlg_);
}

TEST_F(EditTest, WindowSizeFollowsTheItemWidthAndLabel) {
    // The label shows 11 characters, as the ampersand only marks the hot key, so the window starts
    // at 110. It gets the remaining 272 - 110 = 162 pixels, which hold 16 whole cells of 10. With
    // no init record the buffer size comes from the window: 15 bytes, or 14 characters and the
    // terminator, so the last two of the 16 typed letters are dropped.
    items_[0] = {10, 10, 272, 0, 0, "File &name: ", nullptr, IhEdit, sizeof(IHEDIT), nullptr};
    Open(dlg_);
    EXPECT_EQ(Field()->WinPos, 110);
    EXPECT_EQ(Field()->WinLen, 162);
    EXPECT_EQ(Field()->WinChr, 16);
    EXPECT_EQ(Field()->BufLen, 15);
    EXPECT_EQ(Handle(dlg_, {Ch('a'), Ch('b'), Ch('c'), Ch('d'), Ch('e'), Ch('f'), Ch('g'), Ch('h'),
                            Ch('i'), Ch('j'), Ch('k'), Ch('l'), Ch('m'), Ch('n'), Ch('o'), Ch('p'),
                            F(10)}),
              DR_ACCEPT);
    EXPECT_EQ(Text(0), "abcdefghijklmn") << "at most 14 characters";
    CloseDialog(&dlg_);
}

TEST_F(EditTest, LongTextScrollsTheWindow) {
    init_ = {"abcdefghijklmnopqrst", 30, FONT_NORMAL}; // 20 characters, 8 cells
    items_[0].Init = &init_;
    Open(dlg_);
    IHEDIT* f = Field();
    EXPECT_EQ(f->CurPos, 20);
    EXPECT_EQ(f->WinOff, 13) << "the last character and the cell after it in view";
    Step(dlg_, Home);
    EXPECT_EQ(f->CurPos, 0);
    EXPECT_EQ(f->WinOff, 0);
    for (int i = 0; i < 8; ++i)
        Step(dlg_, Right);
    EXPECT_EQ(f->CurPos, 8);
    // The window scrolls just far enough to show the cursor's cell: 8 - 8 + 1 = 1. By the same sum
    // the end of the text gives 20 - 8 + 1 = 13.
    EXPECT_EQ(f->WinOff, 1);
    Step(dlg_, End);
    EXPECT_EQ(f->WinOff, 13);
    for (int i = 0; i < 8; ++i)
        Step(dlg_, Left);
    EXPECT_EQ(f->CurPos, 12);
    // Going left, the window stands still until the cursor passes its first cell. Seven steps
    // bring the cursor from 20 to 13, the left edge, and the eighth pulls the window along to 12.
    EXPECT_EQ(f->WinOff, 12);
    CloseDialog(&dlg_);
}

// InsMode is deliberately not reset between the dialogs. The first Ins turns it to 0, the second
// dialog overwrites the a without touching Ins, and the Ins in the third turns it back to 1.
TEST_F(EditTest, InsertModeLastsIntoTheNextDialog) {
    EXPECT_EQ(Edit("abc", 30, {Ins}), "abc");
    EXPECT_EQ(InsMode, 0);
    EXPECT_EQ(Edit("abc", 30, {Home, Ch('X')}), "Xbc");
    EXPECT_EQ(Edit("abc", 30, {Ins, Home, Ch('X')}), "Xabc");
    EXPECT_EQ(InsMode, 1);
}

TEST_F(EditTest, NumberIsTheLeadingDecimal) {
    const struct {
        const char* text;
        int16_t value;
    } cases[] = {{"12ab", 12}, {"", 0}, {"x5", 0}, {"-7", -7}, {"300", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        init_ = {c.text, 30, FONT_NORMAL};
        items_[0].Init = &init_;
        ASSERT_TRUE(InitDialog(&dlg_));
        // Starts at a value no case expects, so the cases that give 0 prove that a number was
        // really written.
        int16_t v = 99;
        EXPECT_TRUE(GetDlgItem(&dlg_, 0, 2, &v));
        EXPECT_EQ(v, c.value);
        char copy[30] = "junk";
        EXPECT_TRUE(GetDlgItem(&dlg_, 0, 0, copy));
        EXPECT_STREQ(copy, c.text);
        EXPECT_EQ(GetDlgItem(&dlg_, 0, 3, &v), 0);
        CloseDialog(&dlg_);
    }
}

TEST_F(EditTest, SetReplacesTheTextBeforeAndAfterShowing) {
    ASSERT_TRUE(InitDialog(&dlg_));
    EXPECT_TRUE(SetDlgItem(&dlg_, 0, 0, const_cast<char*>("first")));
    // Sub-codes differ between get and set: 1 reads a pointer to the text but is refused here, and
    // 0 is the one that sets it.
    EXPECT_EQ(SetDlgItem(&dlg_, 0, 1, const_cast<char*>("x")), 0);
    ASSERT_TRUE(ShowDialog(&dlg_, 100, 40, nullptr));
    EXPECT_EQ(Text(0), "first");
    const gfx::Plane before = Plane();
    EXPECT_TRUE(SetDlgItem(&dlg_, 0, 0, const_cast<char*>("second")));
    EXPECT_FALSE(SameScreen(before));
    EXPECT_EQ(Text(0), "second");
    CloseDialog(&dlg_);
}

TEST_F(EditTest, ClipboardCarriesTheWholeTextBetweenFields) {
    init_ = {"hello", 30, FONT_NORMAL};
    items_[0].Init = &init_;
    other_ = {"something else", 30, FONT_NORMAL};
    Open(dlg_);
    // The two Lefts drop the selection in both fields first, which shows that Copy and Paste work
    // on the whole text without one.
    EXPECT_EQ(Handle(dlg_, {Left, Left, Copy, Tab, Left, Left, Paste, Ch('!'), F(10)}), DR_ACCEPT);
    EXPECT_EQ(Text(1), "hello!") << "paste replaces all and leaves the cursor at the end";
    EXPECT_EQ(Text(0), "hello");
    CloseDialog(&dlg_);
    // Cut empties the field; the clipboard has what it held.
    init_ = {"moved", 30, FONT_NORMAL};
    other_ = {"", 30, FONT_NORMAL};
    Open(dlg_);
    EXPECT_EQ(Handle(dlg_, {Cut, Tab, Paste, F(10)}), DR_ACCEPT);
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(1), "moved");
    CloseDialog(&dlg_);
}

TEST_F(EditTest, PasteIsCutToTheField) {
    Str2Clip("a text far longer than the field");
    // RealLen 8 leaves room for seven characters, and "a text " with its trailing space is exactly
    // seven. With 30 the paste fills all 29 places, so the exclamation mark after it finds no
    // room.
    EXPECT_EQ(Edit("abc", 8, {Home, Paste}), "a text ");
    EXPECT_EQ(Edit("abc", 30, {Paste, Ch('!')}), "a text far longer than the fi") << "and full";
}

TEST_F(EditTest, WithoutTheSystemManagerTheClipboardIsLeftAlone) {
    // Booting again gives a new machine state, so Init has to run again before a dialog can be
    // drawn, and the clipboard is recorded only after both.
    Boot({machine::Model::Hp200, true, false});
    Init();
    const machine::Clipboard before = img_->clip;
    EXPECT_EQ(Edit("keep", 30, {Copy, Ch('!')}), "!") << "copy keeps the selection";
    EXPECT_EQ(Edit("keep", 30, {Copy, End, Ch('!')}), "keep!");
    EXPECT_EQ(Edit("gone", 30, {Cut}), "");
    EXPECT_EQ(Edit("stays", 30, {Home, Paste, Ch('!')}), "stays!") << "the cursor goes to the end";
    EXPECT_EQ(std::memcmp(&before, &img_->clip, sizeof before), 0);
}

// The text window: a dotted frame two pixels outside it, the selection
// inverted, the cursor a full cell in insert mode and its lower half in
// overwrite mode.
TEST_F(EditTest, DrawsFrameSelectionAndCursor) {
    init_ = {"ab", 30, FONT_NORMAL};
    items_[0].Init = &init_;
    Open(dlg_);
    // The label "Text: " takes six cells of 10 pixels, so the text window starts 60 to the right
    // of the item and is 80 wide.
    const int tx = X(dlg_, 0) + 60, y = Y(dlg_, 0), h = 11, len = 80;
    // Dotted: every other pixel along the top edge.
    int top = 0;
    for (int x = tx - 2; x <= tx + len + 1; ++x)
        top += Px(x, y - 2);
    // The frame reaches two pixels past the window on both sides, 84 in all, of which every second
    // one is set: 42.
    EXPECT_EQ(top, (len + 4) / 2);
    EXPECT_NE(Px(tx - 2, y + 4), Px(tx - 2, y + 5));
    // Selected: the text's cells dark except the glyphs; the rest clear but
    // the cursor cell after the text.
    EXPECT_GT(Count(tx, y, tx + 19, y + h - 1), 20 * h / 2);
    EXPECT_EQ(Count(tx + 20, y, tx + 29, y + h - 1), 10 * h) << "cursor cell";
    EXPECT_EQ(Count(tx + 30, y, tx + len - 1, y + h - 1), 0);

    Step(dlg_, Ins); // overwrite; nothing selected any more
    EXPECT_LT(Count(tx, y, tx + 19, y + h - 1), 20 * h / 2);
    EXPECT_EQ(Count(tx + 20, y, tx + 29, y + h / 2 - 1), 0);
    // With h = 11 the upper 11 / 2 = 5 rows stay clear and the cursor fills the lower 6, or 60
    // pixels.
    EXPECT_EQ(Count(tx + 20, y + h / 2, tx + 29, y + h - 1), 10 * (h - h / 2));
    CloseDialog(&dlg_);
}

} // namespace

/*
 * Checks the dialog engine's life cycle and the clipboard routines that the edit field uses. A
 * dialog goes through InitDialog, which creates the item data, ShowDialog, which opens the window,
 * HandleDialog for keys, and CloseDialog, which frees the data and restores the screen. Failure
 * tests limit the heap at a chosen step and expect a 0 result with nothing left behind after
 * closing. Clipboard tests look straight at the machine's clipboard record as well as calling
 * Str2Clip and Clip2Str.
 */
#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/dialog/items.h"
#include "toolkit/mem/mem.h"

#include "platform/machine/keyboard.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using EngineTest = DialogTest;

// The button is the one item that can take the focus, so tests open with focus 1. The caller must
// keep the vector alive and unresized while a dialog points into it.
std::vector<DLGITEM> TwoItems() {
    return {{10, 10, 200, 15, 0, "Static", nullptr, IhStatic, sizeof(IHSTATIC), nullptr},
            {10, 40, 60, 15, 0, "&Go", nullptr, IhButton, 0, nullptr}};
}

TEST_F(EngineTest, SetBeforeShowingDrawsNothingAndAfterItRedrawsAtOnce) {
    auto items = TwoItems();
    DIALOG d = Dialog(items, 1);
    Scatter();
    const gfx::Plane before = Plane();
    ASSERT_TRUE(InitDialog(&d));
    EXPECT_TRUE(SetDlgItem(&d, 0, 0, const_cast<char*>("Changed")));
    EXPECT_TRUE(SameScreen(before));
    ASSERT_TRUE(ShowDialog(&d, 100, 40, "Title"));
    const PALWIN* win = d.pWin;
    const gfx::Plane shown = Plane();
    EXPECT_TRUE(SetDlgItem(&d, 0, 0, const_cast<char*>("Changed again")));
    EXPECT_FALSE(SameScreen(shown));
    // Showing again redraws in the same window.
    EXPECT_TRUE(ShowDialog(&d, 0, 0, "Title"));
    // A second ShowDialog must not open another window, or CloseDialog could not bring the screen
    // back to what it was.
    EXPECT_EQ(d.pWin, win);
    EXPECT_EQ(CloseDialog(&d), 1);
    EXPECT_EQ(d.pWin, nullptr);
    EXPECT_TRUE(SameScreen(before));
    EXPECT_EQ(items[0].Data, nullptr);
}

TEST_F(EngineTest, PollingReturnsAtOnceWithoutAKey) {
    auto items = TwoItems();
    DIALOG d = Dialog(items, 1);
    d.Flags = DF_POLL;
    Open(d);
    // Starts as a value that is not 0, so the check below proves that polling without a key stores
    // 0.
    uint16_t got = 0xFFFF;
    EXPECT_EQ(HandleDialog(&d, &got), DR_CONTINUE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(HandleDialog(&d, nullptr), DR_CONTINUE);
    // A waiting key is taken.
    machine::PushKey(*img_, key::Enter);
    // Enter on the focused button ends the dialog with the item's index, here 1.
    EXPECT_EQ(HandleDialog(&d, nullptr), 1);
    CloseDialog(&d);
}

// With a key pointer HandleDialog returns after each key and its result tells who used it. Without
// one it keeps going until something ends the dialog, here F10.
TEST_F(EngineTest, KeyPointerSeesEveryKey) {
    auto items = TwoItems();
    DIALOG d = Dialog(items, 1);
    Open(d);
    EXPECT_EQ(Step(d, key::F(1)), DR_IGNORED);
    EXPECT_EQ(Step(d, key::Tab), DR_CONTINUE);
    EXPECT_EQ(Step(d, key::Space), 1);
    // Without a pointer, keys nobody uses and used keys go by.
    EXPECT_EQ(Handle(d, {key::F(1), key::Ch('z'), key::Tab, key::F(10)}), DR_ACCEPT);
    CloseDialog(&d);
}

TEST_F(EngineTest, GetWithAnUnknownSubCodeLeavesTheDestination) {
    std::vector<DLGITEM> items = {{10, 10, 15, 15, 0, "&Box", nullptr, IhCheck, 0, nullptr},
                                  {10, 40, 100, 20, 0, nullptr, nullptr, IhStatic, 0, nullptr}};
    DIALOG d = Dialog(items);
    ASSERT_TRUE(InitDialog(&d));
    // The mark 77 must survive both refused gets; the valid sub-code then overwrites it with the
    // box's state, 0.
    int16_t v = 77;
    EXPECT_EQ(GetDlgItem(&d, 0, 5, &v), 0);
    EXPECT_EQ(GetDlgItem(&d, 1, 0, &v), 0);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(GetDlgItem(&d, 0, 0, &v), 1);
    EXPECT_EQ(v, 0);
    CloseDialog(&d);
}

// With this handler installed, the two tests below expect a refused allocation to come back as a 0
// result from the dialog call.
int NoMemory(uint16_t) {
    return 0;
}

TEST_F(EngineTest, ShowingFailsWithoutMemoryForTheWindow) {
    auto items = TwoItems();
    DIALOG d = Dialog(items, 1);
    ASSERT_TRUE(InitDialog(&d));
    const gfx::Plane before = Plane();
    SetPalMemFail(NoMemory);
    // Set only after InitDialog, so that the items already have their memory and the window is
    // what fails.
    SetPalHeapLimit(1);
    EXPECT_EQ(ShowDialog(&d, 100, 40, nullptr), 0);
    EXPECT_TRUE(SameScreen(before));
    SetPalHeapLimit(0);
    CloseDialog(&d);
}

TEST_F(EngineTest, AnItemThatCannotStartStopsTheRest) {
    std::vector<DLGITEM> items = {{10, 10, 100, 20, 0, "a", nullptr, IhStatic, 0, nullptr},
                                  {10, 40, 100, 20, 0, "b", nullptr, IhStatic, 0, nullptr},
                                  {10, 70, 100, 20, 0, "c", nullptr, IhStatic, 0, nullptr}};
    DIALOG d = Dialog(items);
    SetPalMemFail(NoMemory);
    // Item 0 fits under the limit, item 1 asks for twice the limit, and item 2 would fit but must
    // not be tried. CloseDialog then has to cope with a dialog that is only partly started.
    items[1].Size = 20000; // more than the heap allows
    SetPalHeapLimit(10000);
    EXPECT_EQ(InitDialog(&d), 0);
    SetPalHeapLimit(0);
    EXPECT_NE(items[0].Data, nullptr);
    EXPECT_EQ(items[1].Data, nullptr);
    EXPECT_EQ(items[2].Data, nullptr);
    CloseDialog(&d); // frees what was made
    EXPECT_EQ(items[0].Data, nullptr);
}

// The System Manager's clipboard as the machine keeps it.
class ClipboardTest : public DialogTest {
  protected:
    std::string Rep(const char* name) {
        const machine::Clipboard& c = img_->clip;
        for (int i = 0; i < c.count; ++i)
            if (std::strcmp(c.reps[i].name, name) == 0)
                return std::string(reinterpret_cast<const char*>(&c.data[c.reps[i].offset]),
                                   c.reps[i].length);
        return "<none>";
    }
};

TEST_F(ClipboardTest, TextTravelsAsItsBytes) {
    Str2Clip("hello");
    EXPECT_STREQ(img_->clip.owner, "IhEdit");
    EXPECT_EQ(img_->clip.count, 1);
    EXPECT_EQ(Rep("TEXT"), "hello");
    EXPECT_EQ(img_->clip.open_by, 0) << "closed again";

    char buf[16] = "much longer";
    Clip2Str(buf, 15);
    EXPECT_STREQ(buf, "hello");
    // The count leaves out the terminator: 3 gives three characters and needs four bytes, which is
    // why a 16-byte buffer is passed with 15.
    Clip2Str(buf, 3);
    EXPECT_STREQ(buf, "hel");

    // An empty string still replaces what was there: one TEXT entry of length 0, which then
    // empties the reader's buffer instead of leaving it alone.
    Str2Clip("");
    EXPECT_EQ(img_->clip.count, 1);
    EXPECT_EQ(Rep("TEXT"), "");
    Clip2Str(buf, 15);
    EXPECT_STREQ(buf, "");
}

TEST_F(ClipboardTest, NothingHappensWithoutTheSystemManager) {
    Boot({machine::Model::Hp200, true, false});
    Init();
    const machine::Clipboard before = img_->clip;
    Str2Clip("hello");
    char buf[8] = "kept";
    Clip2Str(buf, 7);
    EXPECT_STREQ(buf, "kept");
    EXPECT_EQ(std::memcmp(&before, &img_->clip, sizeof before), 0);
}

TEST_F(ClipboardTest, BusyOrEmptyClipboardChangesNothing) {
    char buf[8] = "kept";
    Clip2Str(buf, 7); // nothing on it yet
    EXPECT_STREQ(buf, "kept");
    Str2Clip("first");
    // The parent's process id is a real one that differs from the test's own, so the clipboard
    // counts as held by someone else and both calls must give up.
    img_->clip.open_by = getppid(); // another program has it open
    Str2Clip("second");
    Clip2Str(buf, 7);
    EXPECT_STREQ(buf, "kept");
    img_->clip.open_by = 0;
    EXPECT_EQ(Rep("TEXT"), "first");
}

} // namespace

// Entry editing driven by scripted keys: the Edit dialog, the clipboard,
// hot keys, the title and the default settings.
#include "app/editing.h"

#include "app/display.h"
#include "app/items.h"
#include "launcher_fixture.h"
#include "tests/toolkit/keyscript.h"

#include <string>
#include <vector>

namespace kestrel {
namespace {

std::vector<uint16_t> Keys(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> keys;
    for (const auto& part : parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

class EditingTest : public RunningLauncherTest {
  protected:
    void Menu(const std::string& text) {
        WriteFile("menu.dat", Sep(text));
        CopyText(datafile, "menu.dat");
        ReadItems();
    }
    // A menu of n entries "E0", "E1", ...
    void MenuOf(int n) {
        std::string text = "Big^0\r\n";
        for (int i = 0; i < n; ++i)
            text += "P^^E" + std::to_string(i) + "^0^0\r\n";
        Menu(text);
    }
    template <class F> void With(std::vector<uint16_t> keys, F f) {
        Drive(*img_, std::move(keys), [&] {
            f();
            return 0;
        });
    }
};

TEST_F(EditingTest, AddToAnEmptyMenuAndCancelLeavesItEmpty) {
    Menu("Empty^242\r\n");
    With(Keys({key::Type("X.COM"), {key::F(9)}}), [] { AddItem(); });
    EXPECT_EQ(items, -1);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(modified, 0);
    // Accepted, the entry gets the menu's default settings.
    With(Keys({key::Type("X.COM"), {key::F(10)}}), [] { AddItem(); });
    ASSERT_EQ(items, 0);
    EXPECT_EQ(sel, 0);
    EXPECT_STREQ(p[0], "X.COM");
    EXPECT_EQ(f[0], 0x242);
    EXPECT_EQ(modified, 1);
}

TEST_F(EditingTest, AddGoesBeforeTheSelectedEntry) {
    Menu("M^0\r\nA^^a^0^0\r\nB^^b^0^0\r\n");
    sel = 1;
    With(Keys({{key::Alt('t')}, key::Type("new"), {key::F(10)}}), [] { AddItem(); });
    ASSERT_EQ(items, 2);
    EXPECT_STREQ(t[0], "a");
    EXPECT_STREQ(t[1], "new");
    EXPECT_STREQ(t[2], "b");
    EXPECT_EQ(sel, 1);
    // Cancelled in the middle: the entries close up again.
    With({key::F(9)}, [] { AddItem(); });
    EXPECT_EQ(items, 2);
    EXPECT_STREQ(t[1], "new");
    EXPECT_STREQ(t[2], "b");
}

TEST_F(EditingTest, F10StoresEveryField) {
    Menu("M^0\r\nOLD.COM^C:\\OLD^Old^1c0d^0\r\n");
    sel = 0;
    const auto keys = Keys({key::Type("EDIT.COM X"),
                            {key::Alt('d')},
                            key::Type("C:\\DOC"),
                            {key::Alt('t')},
                            key::Type("Editor"),
                            {key::Alt('k')},
                            key::Type("3b00"),
                            {key::Alt('s'), key::Alt('l'), key::Alt('y'), key::Down, key::Down,
                             key::Down, key::Alt('o'), key::F(10)}});
    int result = 0;
    With(keys, [&] { result = EditItem(); });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(p[0], "EDIT.COM X");
    EXPECT_STREQ(d[0], "C:\\DOC");
    EXPECT_STREQ(t[0], "Editor");
    EXPECT_EQ(k[0], 0x3B00); // F1 has no name, and is stored all the same
    EXPECT_EQ(f[0], 3 + 0x40 + 0x100 + 0x200);
    EXPECT_EQ(modified, 1);
    WriteItems();
    EXPECT_EQ(ReadFile("menu.dat"), Sep("M^0\r\nEDIT.COM X^C:\\DOC^Editor^3b00^343\r\n"));
}

TEST_F(EditingTest, SettingsWordIsMadeAnewOnAcceptance) {
    const struct {
        int16_t before, after;
    } cases[] = {
        {static_cast<int16_t>(0xFFFF), 0x024D}, // display 15, serial 3, bits 4, 5, 10-15
        {0x000E, 0x000D},                       // display 14 shows the last row
        {0x0180, 0x0000},                       // serial 3 marks no button: wire
        {0x00B0, 0x0080},                       // infrared kept, bits 4 and 5 gone
        {0x0242, 0x0242},
        {0x0109, 0x0109},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Menu("M^0\r\nA^^a^0^0\r\n");
        sel = 0;
        f[0] = c.before;
        int result = 0;
        With({key::F(10)}, [&] { result = EditItem(); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(f[0], c.after);
    }
}

TEST_F(EditingTest, AKeyCodeThatIsNoNumberKeepsTheKey) {
    Menu("M^0\r\nA^^a^1c0d^0\r\n");
    sel = 0;
    With(Keys({{key::Alt('k')}, key::Type("zz"), {key::Alt('t')}, key::Type("b"), {key::F(10)}}),
         [] { EditItem(); });
    EXPECT_EQ(k[0], 0x1C0D);
    EXPECT_STREQ(t[0], "b");
}

TEST_F(EditingTest, EnterInTheDisplayListEndsWithoutStoring) {
    Menu("M^0\r\nA^^a^0^0\r\n");
    sel = 0;
    int result = -1;
    With(Keys({key::Type("CHANGED"), {key::Alt('y'), key::Down, key::Enter}}),
         [&] { result = EditItem(); });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(p[0], "A");
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(modified, 0);
    // After Add the new slot is taken out again.
    With({key::Alt('y'), key::Enter}, [] { AddItem(); });
    EXPECT_EQ(items, 0);
    EXPECT_STREQ(t[0], "a");
}

TEST_F(EditingTest, NothingToEditWithoutASelection) {
    Menu("M^0\r\n");
    EXPECT_EQ(EditItem(), 0);
    DefineKey();
    CopyItem();
    CutItem();
    EXPECT_EQ(items, -1);
    EXPECT_EQ(modified, 0);
}

TEST_F(EditingTest, CopyAFileAndPasteItIntoAMenu) {
    MakeDir("DOC");
    WriteFile("DOC/notes.txt", "n");
    dispmode = -2;
    CopyText(datafile, "C:\\DOC\\");
    ReadItems();
    sel = static_cast<int16_t>(Index("notes.txt"));
    CopyItem();
    EXPECT_STREQ(t_clp, "notes.txt");
    EXPECT_STREQ(p_clp, "notes.txt");
    EXPECT_STREQ(d_clp, "C:\\DOC\\");
    EXPECT_EQ(k_clp, 0);
    EXPECT_EQ(f_clp, 0);
    dispmode = 2;
    Menu("M^0\r\nA^^a^1c0d^0\r\n");
    PasteItem(0);
    ASSERT_EQ(items, 1);
    EXPECT_EQ(sel, 0);
    EXPECT_STREQ(t[0], "notes.txt");
    EXPECT_STREQ(p[0], "NOTES.TXT"); // shown selected: menu programs go upper case
    EXPECT_STREQ(d[0], "C:\\DOC\\");
    EXPECT_EQ(k[0], 0);
    EXPECT_EQ(modified, 1);
}

TEST_F(EditingTest, AFileInADirectoryTooLongForAnEntryIsNotCopied) {
    const std::string deep = "C:\\LETTERS\\ARCHIVES\\PERSONAL\\OLD\\";
    ASSERT_EQ(deep.size(), 33u);
    MakeDir("LETTERS/ARCHIVES/PERSONAL/OLD");
    WriteFile("LETTERS/ARCHIVES/PERSONAL/OLD/a.txt", "");
    dispmode = -2;
    CopyText(datafile, deep);
    ReadItems();
    sel = static_cast<int16_t>(Index("a.txt"));
    ASSERT_GE(sel, 0);
    With({key::Enter}, [] { CopyItem(); });
    EXPECT_STREQ(t_clp, "");
    EXPECT_STREQ(d_clp, "");
}

TEST_F(EditingTest, CopyARowOfTheExtensionTable) {
    WriteFile("KST_EXT.DAT", "TXT=memo %\r\n");
    dispmode = -12;
    CopyText(datafile, "KST_EXT.DAT");
    ReadItems();
    k[0] = 0x1C0D;
    CopyText(d[0], "junk");
    CopyItem();
    EXPECT_STREQ(t_clp, "TXT");
    EXPECT_STREQ(p_clp, "memo %");
    EXPECT_STREQ(d_clp, "");
    EXPECT_EQ(k_clp, 0);
    EXPECT_EQ(modified, 0);
}

TEST_F(EditingTest, CutTheOnlyEntryAndPasteItBack) {
    Menu("M^0\r\nX.COM^C:\\X^Ex^1c0d^242\r\n");
    sel = 0;
    CutItem();
    EXPECT_EQ(items, -1);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(modified, 1);
    PasteItem(0);
    ASSERT_EQ(items, 0);
    EXPECT_EQ(sel, 0);
    EXPECT_STREQ(t[0], "Ex");
    EXPECT_STREQ(p[0], "X.COM");
    EXPECT_STREQ(d[0], "C:\\X");
    EXPECT_EQ(k[0], 0x1C0D);
    EXPECT_EQ(f[0], 0x242);
    // Into an empty list "after" selects the pasted entry too.
    CutItem();
    PasteItem(1);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(sel, 0);
}

TEST_F(EditingTest, CuttingTheLastEntrySelectsTheNewLast) {
    MenuOf(3);
    sel = 2;
    CutItem();
    EXPECT_EQ(items, 1);
    EXPECT_EQ(sel, 1);
    EXPECT_STREQ(t_clp, "E2");
}

TEST_F(EditingTest, PasteBeforeAndAfter) {
    MenuOf(3);
    sel = 0;
    CopyItem();
    EXPECT_EQ(modified, 0);
    sel = 2;
    PasteItem(1); // behind the last: appended, the selection stays
    ASSERT_EQ(items, 3);
    EXPECT_STREQ(t[3], "E0");
    EXPECT_EQ(sel, 2);
    sel = 1;
    PasteItem(0); // before: at the selected place, and selected
    ASSERT_EQ(items, 4);
    EXPECT_STREQ(t[1], "E0");
    EXPECT_STREQ(t[2], "E1");
    EXPECT_EQ(sel, 1);
    EXPECT_STREQ(t_clp, "E0"); // pasting leaves the clipboard as it was
}

TEST_F(EditingTest, PasteWithAnEmptyClipboardDoesNothing) {
    MenuOf(2);
    PasteItem(0);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(modified, 0);
}

TEST_F(EditingTest, NoRoomForNewEntriesAt100) {
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        MenuOf(n);
        sel = 5;
        CopyItem();
        With({key::Enter, key::Enter}, [] {
            AddItem();
            PasteItem(0);
        });
        EXPECT_EQ(items, n - 1);
        EXPECT_EQ(modified, 0);
    }
    MenuOf(99);
    sel = 0;
    PasteItem(1);
    EXPECT_EQ(items, 99);
}

TEST_F(EditingTest, DefineKeyTakesANamedKeyRefusesF1AndStopsOnF10) {
    Menu("M^0\r\nA^^a^1c0d^0\r\n");
    sel = 0;
    With({key::F(1), key::Enter}, [] { DefineKey(); }); // "This key can not be used."
    EXPECT_EQ(k[0], 0x1C0D);
    With({key::F(10)}, [] { DefineKey(); });
    EXPECT_EQ(k[0], 0x1C0D);
    EXPECT_EQ(modified, 0);
    With({0x7400}, [] { DefineKey(); }); // Ctrl+Right
    EXPECT_EQ(k[0], 0x7400);
    EXPECT_EQ(modified, 1);
}

TEST_F(EditingTest, TitleChangedOnlyWhenAccepted) {
    Menu("Old title^0\r\nA^^a^0^0\r\n");
    With(Keys({key::Type("New"), {key::F(9)}}), [] { EditTitle(); });
    EXPECT_STREQ(ftitle, "Old title");
    EXPECT_STREQ(title, " Kestrel V1.3 - Old title");
    EXPECT_EQ(modified, 0);
    With(Keys({{key::End}, key::Type(" 2%s"), {key::F(10)}}), [] { EditTitle(); });
    EXPECT_STREQ(ftitle, "Old title 2%s");
    EXPECT_STREQ(title, " Kestrel V1.3 - Old title 2%s");
    EXPECT_EQ(modified, 1);
}

TEST_F(EditingTest, ATitleOrMenuPathLongerThanTheBoxIsNeverCut) {
    // Both hold 79 characters; the box 59. F10 ends the message.
    const std::string long_title(70, 'T'), long_path = "C:\\" + std::string(66, 'D') + ".DAT";
    Menu(long_title + "^0\r\nA^^a^0^0\r\n");
    CopyText(datafile, long_path);
    With({key::F(10)}, [] { EditTitle(); });
    EXPECT_EQ(std::string(ftitle), long_title);
    With({key::F(10)}, [] { SetFilename(); });
    EXPECT_EQ(std::string(datafile), long_path);
    EXPECT_EQ(modified, 0);
    // One that fits comes back whole, though the label leaves fewer cells.
    CopyText(ftitle, std::string(59, 'S'));
    With({key::F(10)}, [] { EditTitle(); });
    EXPECT_EQ(std::string(ftitle), std::string(59, 'S'));
    EXPECT_EQ(modified, 1);
}

TEST_F(EditingTest, DefaultSettingsThroughTheScratchEntry) {
    MenuOf(101);
    ASSERT_STREQ(t[100], "E100");
    sel = 7;
    f_def = 0x0003;
    With({key::Alt('s'), key::Alt('y'), key::Down, key::F(10)}, [] { EditFlags(); });
    EXPECT_EQ(f_def, 0x0204);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(sel, 7);
    EXPECT_STREQ(t[100], "E100");
    EXPECT_STREQ(p[100], "P");
    EXPECT_EQ(f[100], 0);
    modified = 0;
    With({key::Alt('l'), key::F(9)}, [] { EditFlags(); });
    EXPECT_EQ(f_def, 0x0204);
    EXPECT_EQ(modified, 0);
}

} // namespace
} // namespace kestrel

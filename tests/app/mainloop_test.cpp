// The launcher driven by keys on a palmtop of the test's own: the loop, the
// dispatch, the special entries, and the hand-over of a launch.
#include "app/mainloop.h"

#include "app/arguments.h"
#include "app/display.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/launch.h"
#include "app/layout.h"
#include "app/menufile.h"
#include "launcher_fixture.h"
#include "platform/machine/keyboard.h"
#include "tests/toolkit/keyscript.h"
#include "toolkit/misc/msgbox.h"
#include "toolkit/misc/palinit.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrel {
namespace {

constexpr uint16_t kF2s = 0x5500, kF8 = 0x4200, kZoom = 0xD000, kPgDn = 0x5100, kEnd = 0x4F00,
                   kDown = 0x5000, kF3 = 0x3D00, kF6 = 0x4000;

// The separator byte, written ^ in menu texts.
class MainLoopTest : public RunningLauncherTest {
  protected:
    // Starts on menu.dat with the keys typed ahead; the loop must end.
    void Run(std::initializer_list<uint16_t> keys) {
        for (uint16_t code : keys)
            ASSERT_TRUE(machine::PushKey(*img_, code));
        MainLoop();
        EXPECT_EQ(machine::KeysBuffered(*img_), 0);
    }
    void Open(const std::string& menu) {
        WriteFile("menu.dat", Sep(menu));
        ReadItems();
    }
    std::vector<uint16_t> Buffered() {
        std::vector<uint16_t> keys;
        uint16_t code;
        while (machine::TakeKey(*img_, &code))
            keys.push_back(code);
        return keys;
    }
    static std::vector<uint16_t> Typed(const std::string& text) {
        return std::vector<uint16_t>(text.begin(), text.end());
    }
};

TEST_F(MainLoopTest, LabelSelectsTheEntryItNames) {
    Open("T^0\r\n:games^^Jump^0^0\r\nA^^Apps^0^0\r\nB^^Games and more^0^0\r\nC^^Games^0^0\r\n");
    Run({kKeyEnter, kKeyF10});
    EXPECT_EQ(sel, 2);
    EXPECT_STREQ(p[0], ":GAMES"); // started entries are kept in upper case
    EXPECT_FALSE(Exists("ksexe.bat"));
}

TEST_F(MainLoopTest, LabelMatchingNothingChangesNothing) {
    Open("T^0\r\nX^^Apps^0^0\r\n:NONE^^Jump^0^0\r\n");
    sel = 1;
    Run({kKeyEnter, kKeyF10});
    EXPECT_EQ(sel, 1);
}

TEST_F(MainLoopTest, SubmenuInAnotherDirectoryAndBack) {
    std::filesystem::create_directory(dir_ / "MENUS");
    WriteFile("MENUS/SUB.DAT", Sep("Sub^0\r\nx^^First^0^0\r\nMENU.DAT^C:\\^Back^0^0\r\n"));
    Open("Main^0\r\nA^^Apps^0^0\r\nSUB.DAT^C:\\MENUS^Sub^0^0\r\nB^^Other^0^0\r\n");
    sel = 1;
    Run({kKeyEnter, kKeyF10});
    EXPECT_STREQ(datafile, "C:\\MENUS\\SUB.DAT");
    EXPECT_STREQ(lastfile, "MENU.DAT");
    EXPECT_STREQ(ftitle, "Sub");
    EXPECT_EQ(sel, 0);
    Run({kDown, kKeyEnter, kKeyF10});
    EXPECT_STREQ(datafile, "C:\\MENU.DAT");
    EXPECT_STREQ(ftitle, "Main");
    EXPECT_EQ(sel, 1); // the entry that led to the submenu
}

TEST_F(MainLoopTest, HotKeyStartsItsEntryWhereverTheSelectionIs) {
    Open("T^0\r\nA^^Apps^0^0\r\n:C^^Jump^a800^0\r\nB^^Bits^0^0\r\nC^^Cats^0^0\r\n");
    Run({0xA800, kKeyF10});
    EXPECT_EQ(sel, 3);
}

TEST_F(MainLoopTest, TypingInAListingMovesToTheFirstEntryNotBelowIt) {
    dispmode = -2;
    const char* names[] = {".", "..", "DOCS", "a.txt", "readme", "zz", "\xe9t\xe9"};
    for (int i = 0; i < 7; ++i)
        SetEntry(i, names[i], i < 3 ? "d...." : ".....", "");
    sel = 0;
    SetDisplay(0);
    const struct {
        uint16_t key;
        int16_t sel;
    } cases[] = {{0x1372, 4}, {0x1352, 3}, {0x2D78, 5}, {0x1A7B, 6}, {0x0B30, 2}, {0x3920, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key);
        Run({c.key, kKeyF10});
        EXPECT_EQ(sel, c.sel);
    }
}

TEST_F(MainLoopTest, EscInAListingSelectsTheParent) {
    dispmode = -1;
    SetEntry(0, ".", "d....", "");
    SetEntry(1, "..", "d....", "");
    SetEntry(2, "a.txt", ".....", "");
    sel = 2;
    SetDisplay(0);
    Run({kKeyEsc, kKeyF10});
    EXPECT_EQ(sel, 1);
    // A root directory has no "..": Esc does nothing there.
    SetEntry(0, "a.txt", ".....", "");
    items = 0;
    sel = 0;
    Run({kKeyEsc, kKeyF10});
    EXPECT_EQ(sel, 0);
}

TEST_F(MainLoopTest, ZoomAndF8CycleTheLayouts) {
    const struct {
        int16_t mode;
        uint16_t key;
        int16_t next;
    } cases[] = {{6, kZoom, 4}, {8, kF8, 2}, {3, kZoom, 1}, {9, kF8, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        dispmode = c.mode;
        Open("T^0\r\nA^^Apps^0^0\r\n");
        Run({c.key, kKeyF10});
        EXPECT_EQ(dispmode, c.next);
        EXPECT_EQ(maxlin, kLayoutTable[LayoutOf(c.next) - 1].maxlin);
    }
}

TEST_F(MainLoopTest, PagingKeepsThePointersRowAndEndShowsAFullLastPage) {
    std::string menu = "T^0\r\n";
    for (int i = 0; i < 40; ++i)
        menu += "P^^Entry " + std::to_string(i) + "^0^0\r\n";
    Open(menu);
    Run({kDown, kDown, kDown, kDown, kDown, kPgDn, kKeyF10});
    EXPECT_EQ(sel, 21);
    EXPECT_EQ(top, 16);
    menu = "T^0\r\n";
    for (int i = 0; i < 30; ++i)
        menu += "P^^Entry " + std::to_string(i) + "^0^0\r\n";
    Open(menu);
    Run({kEnd, kKeyF10});
    EXPECT_EQ(sel, 29);
    EXPECT_EQ(top, 14);
}

TEST_F(MainLoopTest, MenuCommandsArriveAsTheirKeys) {
    Open("T^0\r\nA^^Apps^0^0\r\n");
    CopyText(t[0], "Changed");
    modified = 1;
    // File, Save; then Esc leaves a menu without a command; Quit on the bar.
    Run({kKeyMenu, 'f', 's', kKeyCtrlM, 0x011B, kKeyMenu, 'q'});
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(ReadFile("menu.dat"), Sep("T^0\r\nA^^Changed^0^0\r\n"));
}

TEST_F(MainLoopTest, EditingKeysReachTheirActions) {
    Open("T^0\r\nA.COM^^Apps^0^0\r\n");
    // Copy key and Shift+F5: a second entry; Del cuts it, the paste key
    // brings it back; Shift+F3 retitles, Shift+F7 sets the defaults; F10.
    std::vector<uint16_t> keys = {0xD500, 0x5800, 0x5300, 0xD600, 0x5600};
    for (uint16_t code : key::Type("New"))
        keys.push_back(code);
    keys.insert(keys.end(), {key::F(10), 0x5A00, key::Alt('s'), key::F(10), key::F(10)});
    Drive(*img_, keys, [] {
        MainLoop();
        return 0;
    });
    EXPECT_EQ(ReadFile("menu.dat"), Sep("New^200\r\nA.COM^^Apps^0^0\r\nA.COM^^Apps^0^0\r\n"));
}

TEST_F(MainLoopTest, DirectoryAndExtensionKeys) {
    std::filesystem::create_directories(dir_ / "DOC");
    WriteFile("DOC/a.txt", "");
    WriteFile("KST_EXT.DAT", "TXT=memo %\r\n");
    Open("T^0\r\nA.COM^C:\\DOC^Apps^0^0\r\n");
    // F7 into C:\DOC\, F8 to the table and F6 there (a redraw only), the
    // menu key's "&Menu" back to the menu.
    Drive(*img_, {0x4100, 0x4200, kF6, kKeyMenu, key::Ch('m'), key::F(10)}, [] {
        MainLoop();
        return 0;
    });
    EXPECT_STREQ(datafile, "MENU.DAT");
    EXPECT_EQ(dispmode, 2);
}

TEST_F(MainLoopTest, F9WithoutChangesEndsAtOnceWithChangesAsks) {
    Open("T^0\r\nA^^Apps^0^0\r\n");
    Run({kKeyF9});
    modified = 1;
    Run({kKeyF9, kF6, kKeyF9, kF3}); // No keeps the launcher, Yes ends it
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(ReadFile("menu.dat"), Sep("T^0\r\nA^^Apps^0^0\r\n"));
}

TEST_F(MainLoopTest, F10SavesAChangedMenu) {
    Open("Tools\r\nA^^Apps^0^0\r\n");
    modified = 1;
    Run({kKeyF10});
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(ReadFile("menu.dat"), Sep("Tools^0\r\nA^^Apps^0^0\r\n"));
}

TEST_F(MainLoopTest, F10KeepsTheLauncherWhenTheMenuCannotBeWritten) {
    Open("T^0\r\nA^^Apps^0^0\r\n");
    std::filesystem::permissions(dir_ / "menu.dat", std::filesystem::perms::owner_read);
    modified = 1;
    // F10 fails and the message is confirmed; then F9 and Yes leave.
    Run({kKeyF10, kKeyEnter, kKeyF9, kF3});
    EXPECT_EQ(ReadFile("menu.dat"), Sep("T^0\r\nA^^Apps^0^0\r\n"));
}

TEST_F(MainLoopTest, MissingMenuIsCreatedByALaterSave) {
    CopyText(datafile, "new.dat");
    ASSERT_TRUE(machine::PushKey(*img_, kKeyEnter)); // confirms the message
    ReadItems();
    EXPECT_EQ(items, -1);
    EXPECT_STREQ(ftitle, "no title");
    Run({kKeyEnter, kF2s, kKeyF10});
    EXPECT_EQ(ReadFile("new.dat"), "no title\x01"
                                   "0\r\n");
}

TEST_F(MainLoopTest, EnterOnAnEmptyMenuDoesNothing) {
    Open("Only a title^0\r\n");
    Run({kKeyEnter, kKeyF10});
    EXPECT_EQ(sel, -1);
    EXPECT_FALSE(Exists("ksexe.bat"));
}

// A restart with a negative selection shows the list with no entry
// selected: Enter and the entry's hot key start nothing; Down selects the
// first entry.
TEST_F(MainLoopTest, ANegativeSelectionSelectsNothingAndEnterLaunchesNothing) {
    const uint16_t kAltA = 0x1E00;
    Open("Main^0\r\nX.COM^^X^1e00^0\r\nY.COM^^Y^0^0\r\n");
    const char* argv[] = {"C:\\KESTREL.EXE", "menu.dat", "-3"};
    ASSERT_TRUE(TakeLateArguments(3, argv));
    EXPECT_EQ(sel, -3);
    Run({kKeyEnter, kAltA, kKeyF10});
    EXPECT_FALSE(Exists("ksexe.bat"));
    EXPECT_EQ(sel, -3);
    Run({kDown, kKeyF10});
    EXPECT_EQ(sel, 0);
}

TEST_F(MainLoopTest, LaunchWritesTheBatchFileAndLeavesItsName) {
    Open("Main^203\r\nA^^Apps^0^0\r\nEDIT.COM NOTES.TXT^C:\\DOC^Notes^0^242\r\n");
    MakeDir("DOC");
    WriteFile("DOC/EDIT.COM", "");
    sel = 1;
    EXPECT_EXIT(ExecItem(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile("ksexe.bat"), "@echo off\r\ncls\r\nspark g3 pw lo\r\nC:\r\ncd \\DOC\r\n"
                                     "EDIT.COM NOTES.TXT\r\nC:\r\ncd \\\r\nspark g4 pw lf\r\n"
                                     "KESTREL.EXE menu.dat 1 1 menu.dat 2\r\n");
    EXPECT_EQ(Buffered(), Typed("ksexe.bat\r"));
}

// A program that is not there is reported before anything is written: the
// launcher stays on the entry, and the message box names the command word.
TEST_F(MainLoopTest, AMissingProgramIsReportedAndNothingIsLaunched) {
    Open("Main^0\r\nA.COM^^A^0^0\r\nNOSUCH.EXE X^C:\\DOC^Missing^0^0\r\n");
    sel = 1;
    SetDisplay(0);
    const gfx::Plane before = Plane();
    gfx::Plane shown;
    {
        KeyScript script(*img_, {key::Enter});
        ExecItem();
        ASSERT_EQ(script.Left(), 0u) << "no message was shown";
        shown = script.Screen(0);
    }
    EXPECT_EQ(sel, 1);
    EXPECT_FALSE(Exists("ksexe.bat"));
    EXPECT_TRUE(SameScreen(before));
    Plane() = before;
    {
        KeyScript script(*img_, {key::Enter});
        MsgBox("Exec", "Program %s not found", nullptr, "OK", "NOSUCH.EXE");
        EXPECT_TRUE(std::memcmp(&shown, &script.Screen(0), sizeof shown) == 0);
    }
    // The same entry, once its program is there, is launched.
    MakeDir("DOC");
    WriteFile("DOC/NOSUCH.EXE", "");
    EXPECT_EXIT(ExecItem(), testing::ExitedWithCode(1), "");
    EXPECT_TRUE(Exists("ksexe.bat"));
}

TEST_F(MainLoopTest, LaunchSavesAChangedMenuFirst) {
    Open("Main^0\r\nx.com^^X^0^0\r\n");
    WriteFile("X.COM", "");
    CopyText(t[0], "Renamed");
    modified = 1;
    sel = 0;
    EXPECT_EXIT(ExecItem(), testing::ExitedWithCode(1), "");
    // Shown selected, the program was put in upper case.
    EXPECT_EQ(ReadFile("menu.dat"), Sep("Main^0\r\nX.COM^^Renamed^0^0\r\n"));
}

TEST_F(MainLoopTest, NoLaunchWhenTheChangedMenuCannotBeSaved) {
    Open("Main^0\r\nX.COM^^X^0^0\r\n");
    std::filesystem::permissions(dir_ / "menu.dat", std::filesystem::perms::owner_read);
    modified = 1;
    sel = 0;
    ASSERT_TRUE(machine::PushKey(*img_, kKeyEnter)); // confirms the message
    ExecItem();
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(Exists("ksexe.bat"));
}

TEST_F(MainLoopTest, BatchFileThatCannotBeCreatedEndsTheLauncher) {
    Open("Main^0\r\nX.COM^^X^0^0\r\n");
    WriteFile("X.COM", "");
    CopyText(batchfile, "NOFOLDER\\ksexe.bat");
    sel = 0;
    EXPECT_EXIT(ExecItem(), testing::ExitedWithCode(1), "Fatal error: Error creating batch file\n");
    EXPECT_TRUE(Buffered().empty());
}

TEST_F(MainLoopTest, ResetLeavesTheDefaultsBatchFile) {
    Open("Main^203\r\n");
    ResetPalmtop();
    EXPECT_EQ(ReadFile("ksexe.bat"), "@echo off\r\ncls\r\nspark g4 pw lf\r\ncls\r\n");
    EXPECT_EQ(Buffered(), Typed("ksexe.bat\r"));
    std::filesystem::remove(dir_ / "ksexe.bat");
    Open("Main^3\r\n");
    ResetPalmtop();
    EXPECT_FALSE(Exists("ksexe.bat"));
    EXPECT_TRUE(Buffered().empty());
}

} // namespace
} // namespace kestrel

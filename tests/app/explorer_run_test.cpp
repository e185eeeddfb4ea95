// The launcher as a file explorer on the virtual palmtop, headless: the
// listings and the way in and out, files opened through the extension
// table by the batch file, the table edited in its own list, entries edited
// in the Edit dialog, files deleted and changed in the Properties dialog,
// and the demo drive's help file, all from key scripts.
#include "run_fixture.h"
#include "touch.h"

#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Rows of the list in layout 2 (directory listings in the normal font).
constexpr int kSpacing2 = 11, kYoff2 = 10, kRows2 = 16;
// The x of the list's text, and where a listing's size column begins.
constexpr int kXoff = 30, kSizeX = kXoff + 16 * 10, kDateX = kSizeX + 12 * 10;
constexpr int kAttribX = kXoff + 44 * 10;

class ExplorerRunTest : public LauncherRunTest {
  protected:
    void SetUp() override {
        LauncherRunTest::SetUp();
        Recorder("MEMO");
        Recorder("WORD");
        File(C("DOC/notes.txt"), std::string(1234, 'n'));
        ASSERT_TRUE(Touch(C("DOC/notes.txt"), 1996, 3, 3, 14, 5));
    }
    std::string ShotPath(const std::string& name) const { return base_ + "/" + name; }
    std::string Shoot(const std::string& name) const { return " shot " + ShotPath(name) + " "; }
    // The one row whose pointer cell has ink; -1 for none or several.
    static int PointerRow(const std::vector<uint8_t>& shot, int spacing, int yoff, int rows) {
        int found = -1;
        for (int r = 0; r < rows; ++r)
            if (Ink(shot, 12, r * spacing + yoff, 21, r * spacing + yoff + 8) > 0) {
                if (found >= 0) return -1;
                found = r;
            }
        return found;
    }
    static int ListingPointer(const std::vector<uint8_t>& shot) {
        return PointerRow(shot, kSpacing2, kYoff2, kRows2);
    }
    // Ink of a stretch of row r of a listing in layout 2.
    static int RowInk(const std::vector<uint8_t>& shot, int r, int x1, int x2) {
        return Ink(shot, x1, r * kSpacing2 + kYoff2, x2, r * kSpacing2 + kYoff2 + 8);
    }
    std::string Bat(const char* name) const { return FileText(C(std::string("KESTREL/") + name)); }
    std::string DocHost() const { return fs::canonical(C("DOC")).string(); }
};

TEST_F(ExplorerRunTest, F7ListsTheEntrysDirectoryAndGoesBackInTheLayoutGroup) {
    ExampleMenu();
    fs::create_directories(C("DOC/SUB"));
    File(C("DOC/SUB/inner.txt"), "");
    File(C("DOC/EDIT.COM"), "");
    // The menu in layout 8; the listing of C:\DOC\ in its font; Up to SUB,
    // in, Esc out, Enter on "." and back to the menu with the smallest font.
    EXPECT_EQ(Run("F8 F8 End F7" + Shoot("list.png") + "Up Enter" + Shoot("sub.png") + "Esc" +
                  Shoot("up.png") + "Home" + Shoot("home.png") + "Enter" + Shoot("dot.png") +
                  "Zoom Zoom F7" + Shoot("menu.png") + "F10"),
              0);
    // ".", "..", "SUB", "edit.com", "notes.txt": the program file selected.
    const std::vector<uint8_t> list = Shot("list.png");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(ListingPointer(list), 3);
    // notes.txt: 1234 right-aligned in nine columns, then the date and the
    // attribute text.
    EXPECT_EQ(RowInk(list, 4, kSizeX, kSizeX + 49), 0);
    EXPECT_GT(RowInk(list, 4, kSizeX + 50, kSizeX + 89), 0);
    EXPECT_EQ(RowInk(list, 4, kSizeX + 90, kDateX - 1), 0);
    EXPECT_GT(RowInk(list, 4, kDateX, kDateX + 139), 0);
    EXPECT_GT(RowInk(list, 4, kAttribX, kAttribX + 49), 0);
    // SUB: no size, a date, and "d" first of its attributes.
    EXPECT_EQ(RowInk(list, 2, kSizeX, kDateX - 1), 0);
    EXPECT_GT(RowInk(list, 2, kDateX, kDateX + 139), 0);
    EXPECT_GT(RowInk(list, 2, kAttribX, kAttribX + 9), RowInk(list, 3, kAttribX, kAttribX + 9));
    EXPECT_EQ(RowInk(list, 5, 0, 639), 0);
    // In SUB the first entry; Esc goes up with SUB selected.
    EXPECT_EQ(ListingPointer(Shot("sub.png")), 0);
    EXPECT_EQ(RowInk(Shot("sub.png"), 3, kXoff, 639), 0);
    EXPECT_EQ(ListingPointer(Shot("up.png")), 2);
    // Enter on "." changes nothing.
    const std::vector<uint8_t> home = Shot("home.png"), dot = Shot("dot.png");
    ASSERT_EQ(home.size(), dot.size());
    EXPECT_TRUE(
        std::equal(home.begin() + 640 * 10, home.begin() + 640 * 190, dot.begin() + 640 * 10));
    // Layout 8 with font 1 chosen: layout 7, six rows 30 apart from y 20,
    // the entry that led to the directory selected.
    EXPECT_EQ(PointerRow(Shot("menu.png"), 30, 20, 6), 4);
    EXPECT_EQ(Err(), "");
}

TEST_F(ExplorerRunTest, EnterOpensAFileThroughTheTableAndComesBackOnIt) {
    ExampleMenu();
    File(C("KESTREL/KST_EXT.DAT"), "TXT=memo %\r\n");
    fs::create_directories(C("DOC/SUB"));
    File(C("DOC/EDIT.COM"), "");
    EXPECT_EQ(Run("End F7 End Enter" + Shoot("back.png") + "F7" + Shoot("menu.png") + "F10"), 0);
    EXPECT_EQ(Bat("ksexe.bat"), "@echo off\r\ncls\r\nC:\r\ncd \\DOC\r\nmemo C:\\DOC\\notes.txt\r\n"
                                "C:\r\ncd \\KESTREL\r\n"
                                "C:\\KESTREL\\KESTREL.EXE C:\\DOC\\ 4 1 MENU.DAT -2 2 4\r\n");
    EXPECT_EQ(FileText(Log()), "MEMO C:\\DOC\\notes.txt in " + DocHost() + "\n");
    // Back in the listing on the same file, and from there to the menu on
    // the entry it was left from.
    const std::vector<uint8_t> back = Shot("back.png");
    EXPECT_EQ(ListingPointer(back), 4);
    EXPECT_GT(RowInk(back, 4, kSizeX + 50, kSizeX + 89), 0);
    EXPECT_EQ(ListingPointer(Shot("menu.png")), 4);
    EXPECT_EQ(RowInk(Shot("menu.png"), 4, kSizeX + 50, kSizeX + 89), 0);
}

// A batch file opened through a BAT row runs CALLed and comes back.
TEST_F(ExplorerRunTest, ABatchFileOpenedThroughTheTableComesBackOnIt) {
    ExampleMenu();
    File(C("KESTREL/KST_EXT.DAT"), "TXT=memo %\r\nBAT=%\r\n");
    File(C("DOC/RUN.BAT"), "@memo from-run %0\r\n");
    EXPECT_EQ(Run("End F7 End Enter" + Shoot("back.png") + "F10"), 0);
    EXPECT_EQ(Bat("ksexe.bat"), "@echo off\r\ncls\r\nC:\r\ncd \\DOC\r\nCALL C:\\DOC\\run.bat\r\n"
                                "C:\r\ncd \\KESTREL\r\n"
                                "C:\\KESTREL\\KESTREL.EXE C:\\DOC\\ 3 1 MENU.DAT -2 2 4\r\n");
    EXPECT_EQ(FileText(Log()), "MEMO from-run C:\\DOC\\run.bat in " + DocHost() + "\n");
    EXPECT_EQ(ListingPointer(Shot("back.png")), 3);
}

// The demo's table runs programs and batch files from the file list: each
// is started by its full path and the listing comes back on it.
TEST_F(ExplorerRunTest, TheDemoTableStartsProgramsAndBatchFilesFromTheList) {
    ExampleMenu();
    fs::copy_file(DEMO_EXT, C("KESTREL/KST_EXT.DAT"));
    for (const char* name : {"hello.com", "tool.exe"})
        Program(C(std::string("DOC/") + name),
                "printf '%s\\n' \"" + std::string(name) + " $* in $(pwd)\" >> " + Log() + "\n");
    File(C("DOC/run.bat"), "@memo from-run %0\r\n");
    // The listing: ., .., hello.com, notes.txt, run.bat, tool.exe.
    EXPECT_EQ(Run("End F7 h Enter" + Shoot("hello.png") + "r Enter" + Shoot("run.png") + "t Enter" +
                  Shoot("tool.png") + "F10"),
              0);
    EXPECT_EQ(FileText(Log()), "hello.com  in " + DocHost() + "\n" +
                                   "MEMO from-run C:\\DOC\\run.bat in " + DocHost() +
                                   "\ntool.exe  in " + DocHost() + "\n");
    EXPECT_EQ(ListingPointer(Shot("hello.png")), 2);
    EXPECT_EQ(ListingPointer(Shot("run.png")), 4);
    EXPECT_EQ(ListingPointer(Shot("tool.png")), 5);
}

TEST_F(ExplorerRunTest, AFileInARootDirectory) {
    File(C("KESTREL/menu.dat"), Sep("Root^0\r\nX.COM^C:\\^Root^0^0\r\n"));
    File(C("KESTREL/KST_EXT.DAT"), "TXT=memo %\r\n");
    File(C("top.txt"), "");
    EXPECT_EQ(Run("F7 End Enter F10"), 0);
    EXPECT_EQ(Bat("ksexe.bat"), "@echo off\r\ncls\r\nC:\r\ncd \\\r\nmemo C:\\top.txt\r\n"
                                "C:\r\ncd \\KESTREL\r\n"
                                "C:\\KESTREL\\KESTREL.EXE C:\\ 3 1 MENU.DAT -2 2 0\r\n");
    EXPECT_EQ(FileText(Log()), "MEMO C:\\top.txt in " + fs::canonical(C("")).string() + "\n");
}

TEST_F(ExplorerRunTest, F2AndCtrlEnterOpenWithTheTxtLine) {
    ExampleMenu();
    File(C("KESTREL/KST_EXT.DAT"), "DOC=word %\r\nTXT=memo %\r\n");
    File(C("DOC/letter.doc"), "");
    EXPECT_EQ(Run("End F7 l F2 Ctrl+Enter Enter F10"), 0);
    const std::string memo = "MEMO C:\\DOC\\letter.doc in " + DocHost() + "\n";
    EXPECT_EQ(FileText(Log()), memo + memo + "WORD C:\\DOC\\letter.doc in " + DocHost() + "\n");
}

TEST_F(ExplorerRunTest, TheExtensionTableEditedInItsOwnList) {
    ExampleMenu();
    File(C("KESTREL/KST_EXT.DAT"), "TXT=memo %\r\nDOC=word %\r\n");
    fs::create_directories(C("DOC/SUB"));
    // A row added, the TXT row edited, cut and pasted back before DOC.
    EXPECT_EQ(Run("End F7 End F8 F2 \"bat\" Tab \"type %\" F10 Down F3 Tab End \" -v\" F10 F4 F5" +
                  Shoot("table.png") + "F8" + Shoot("back.png") + "F10"),
              0);
    EXPECT_EQ(FileText(C("KESTREL/KST_EXT.DAT")), "bat=type %\r\nTXT=memo % -v\r\nDOC=word %\r\n");
    const std::vector<uint8_t> table = Shot("table.png");
    EXPECT_EQ(ListingPointer(table), 1);
    EXPECT_GT(RowInk(table, 2, kXoff, 639), 0);
    EXPECT_EQ(RowInk(table, 3, kXoff, 639), 0);
    // ".", "..", "SUB", "notes.txt": the file that was selected.
    EXPECT_EQ(ListingPointer(Shot("back.png")), 3);
}

TEST_F(ExplorerRunTest, TheEditDialogAndHotKeysFromTheKeyboard) {
    File(C("KESTREL/menu.dat"), Sep("Main^0\r\nOLD.COM^^Old^0^0\r\n"));
    EXPECT_EQ(Run("F3" + Shoot("edit.png") +
                  "\"EDIT.COM X\" Alt+D \"C:\\DOC\" Alt+T \"Editor\" Alt+K \"3b00\" "
                  "Alt+S Alt+L Alt+Y Down Down Down Alt+O F10 "
                  "F6 F1 Enter F2 \"NEW.COM\" F10 F6 Ctrl+Right F10"),
              0);
    EXPECT_EQ(FileText(C("KESTREL/menu.dat")),
              Sep("Main^0\r\nNEW.COM^^^7400^0\r\nEDIT.COM X^C:\\DOC^Editor^3b00^343\r\n"));
    // The dialog centred, (119, 15) to (521, 185): frame, caption bar and
    // the shadow's strip on the right.
    const std::vector<uint8_t> edit = Shot("edit.png");
    ASSERT_FALSE(edit.empty());
    EXPECT_EQ(Ink(edit, 119, 15, 120, 185), 2 * 171);
    EXPECT_EQ(Ink(edit, 520, 15, 521, 185), 2 * 171);
    EXPECT_EQ(Ink(edit, 119, 184, 521, 185), 2 * 403);
    EXPECT_GT(Ink(edit, 119, 15, 521, 26), 403 * 12 * 3 / 4);
    EXPECT_EQ(Ink(edit, 522, 19, 527, 189), 6 * 171 / 2);
    EXPECT_EQ(Ink(edit, 528, 15, 639, 189), 0);
}

TEST_F(ExplorerRunTest, DeleteAndPropertiesFromTheKeyboard) {
    ExampleMenu();
    fs::create_directories(C("DOC/SUB"));
    File(C("DOC/SUB/inner.txt"), "");
    File(C("DOC/EDIT.COM"), "");
    // SUB is not empty; edit.com becomes hidden and EDIT.COM; notes.txt,
    // the last entry, goes.
    EXPECT_EQ(Run("End F7 S F4 F10 Enter e F3 Alt+H F10 F3 \"EDIT.COM\" F10 End Del F10" +
                  Shoot("deleted.png") + "F10"),
              0);
    EXPECT_TRUE(fs::exists(C("DOC/SUB/inner.txt")));
    EXPECT_FALSE(fs::exists(C("DOC/notes.txt")));
    char value[16] = {};
    ASSERT_GT(getxattr(C("DOC/EDIT.COM").c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
    EXPECT_EQ(std::stoi(value, nullptr, 0), 0x02);
    EXPECT_EQ(ListingPointer(Shot("deleted.png")), 3);
    EXPECT_EQ(RowInk(Shot("deleted.png"), 4, 0, 639), 0);
}

TEST_F(ExplorerRunTest, TheDemoDrivesHelpFile) {
    std::ifstream demo(DEMO_HELP, std::ios::binary);
    std::string line;
    int lines = 0;
    while (std::getline(demo, line)) {
        SCOPED_TRACE(lines + 1);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        EXPECT_LE(line.size() - 1, 59u); // what a row of the window shows
        ++lines;
    }
    EXPECT_GT(lines, 24);
    fs::copy_file(DEMO_HELP, C("KESTREL/kestrel.hlp"));
    File(C("KESTREL/menu.dat"), Sep("Main^0\r\nA.COM^^A^0^0\r\n"));
    EXPECT_EQ(Run(Shoot("before.png") + "F1" + Shoot("help.png") + "Down" + Shoot("next.png") +
                  "Esc" + Shoot("after.png") + "Shift+F1" + Shoot("about.png") + "Esc F10"),
              0);
    for (const char* page : {"help.png", "next.png"}) {
        SCOPED_TRACE(page);
        const std::vector<uint8_t> shot = Shot(page);
        EXPECT_EQ(Ink(shot, 20, 20, 21, 180), 2 * 161);
        EXPECT_GT(Ink(shot, 27, 37, 616, 156), 0);
        EXPECT_EQ(Ink(shot, 617, 32, 618, 178), 0);
    }
    const std::vector<uint8_t> before = Shot("before.png"), after = Shot("after.png");
    EXPECT_TRUE(std::equal(before.begin() + 640 * 10, before.end(), after.begin() + 640 * 10));
    EXPECT_EQ(Ink(Shot("about.png"), 100, 70, 101, 130), 2 * 61);
}

} // namespace

// The launcher on the virtual palmtop, headless, as a user runs it: on a
// drive the test builds, with spark, 100 and a recording program on the
// PATH, started from C:\KESTREL, launching through its batch files and
// coming back after every program.
#include "run_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST_F(LauncherRunTest, EnterLaunchesThroughTheBatchFileAndComesBackOnTheEntry) {
    ExampleMenu();
    EXPECT_EQ(Run("Down Down Down Down Enter shot " + base_ + "/back.png F10"), 0);
    EXPECT_EQ(FileText(C("KESTREL/ksexe.bat")), "@echo off\r\ncls\r\nspark g3 pw lo\r\nC:\r\n"
                                                "cd \\DOC\r\nEDIT.COM NOTES.TXT\r\nC:\r\n"
                                                "cd \\KESTREL\r\nspark g4 pw lf\r\n"
                                                "KESTREL.EXE menu.dat 4 1 menu.dat 2\r\n");
    EXPECT_EQ(FileText(Log()), "EDIT NOTES.TXT in " + fs::canonical(C("DOC")).string() + "\n");
    // Back in layout 2 with the pointer on row 4 (y 54) and nowhere else.
    const std::vector<uint8_t> shot = Shot("back.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(Ink(shot, 12, 54, 21, 64), 0);
    EXPECT_EQ(Ink(shot, 12, 10, 21, 53) + Ink(shot, 12, 65, 21, 189), 0);
    EXPECT_GT(Ink(shot, 30, 54, 69, 64), 0); // "Notes" beside it
    // The title line above the list and the function-key bar below it.
    EXPECT_GT(Ink(shot, 0, 0, 639, 9), 640 * 10 / 2);
    for (int box = 0; box < 10; ++box) {
        SCOPED_TRACE(box);
        EXPECT_GT(Ink(shot, 31 + box * 60, 190, 88 + box * 60, 199), 58 * 10 / 2);
    }
    // F10 left the defaults batch file under the other name, and it ran.
    EXPECT_EQ(FileText(C("KESTREL/ksex1.bat")), "@echo off\r\ncls\r\nspark g4 pw lf\r\ncls\r\n");
    EXPECT_EQ(Err(), "");
}

// An entry whose program is a batch file: CALLed, it comes back to the
// launch batch file, which restores the defaults and restarts the launcher.
TEST_F(LauncherRunTest, ABatchFileEntryComesBackOnTheEntry) {
    File(C("KESTREL/menu.dat"), Sep("Main^203\r\nA.COM^^One^0^0\r\n"
                                    "TEST.BAT^C:\\DOC^Test^0^242\r\n"));
    File(C("DOC/TEST.BAT"), "@echo off\r\nedit from-test\r\n");
    EXPECT_EQ(Run("Down Enter shot " + base_ + "/back.png F10"), 0);
    EXPECT_EQ(FileText(C("KESTREL/ksexe.bat")), "@echo off\r\ncls\r\nspark g3 pw lo\r\nC:\r\n"
                                                "cd \\DOC\r\nCALL TEST.BAT\r\nC:\r\n"
                                                "cd \\KESTREL\r\nspark g4 pw lf\r\n"
                                                "KESTREL.EXE menu.dat 1 1 menu.dat 2\r\n");
    EXPECT_EQ(FileText(Log()), "EDIT from-test in " + fs::canonical(C("DOC")).string() + "\n");
    // Back with the pointer on row 1 (y 21) and nowhere else.
    const std::vector<uint8_t> shot = Shot("back.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(Ink(shot, 12, 21, 21, 31), 0);
    EXPECT_EQ(Ink(shot, 12, 10, 21, 20) + Ink(shot, 12, 32, 21, 189), 0);
    EXPECT_EQ(FileText(C("KESTREL/ksex1.bat")), "@echo off\r\ncls\r\nspark g4 pw lf\r\ncls\r\n");
    EXPECT_EQ(Err(), "");
}

TEST_F(LauncherRunTest, TheNextLaunchWritesTheOtherBatchFile) {
    ExampleMenu();
    EXPECT_EQ(Run("End Enter Enter F10"), 0);
    const std::string ran = "EDIT NOTES.TXT in " + fs::canonical(C("DOC")).string() + "\n";
    EXPECT_EQ(FileText(Log()), ran + ran);
    const std::string batch = FileText(C("KESTREL/ksex1.bat"));
    EXPECT_NE(batch.find("KESTREL.EXE menu.dat 4 e menu.dat 2\r\n"), std::string::npos) << batch;
}

TEST_F(LauncherRunTest, ApplicationEntryPushesItsKeyForTheCommand100) {
    File(C("KESTREL/menu.dat"), Sep("Apps^0\r\n#Filer^^Files^0^0\r\n"));
    EXPECT_EQ(Run("Enter Space F10"), 0);
    EXPECT_EQ(FileText(C("KESTREL/ksexe.bat")),
              "@echo off\r\ncls\r\nkestrel /k a800\r\n100\r\nC:\r\n"
              "cd \\KESTREL\r\nKESTREL.EXE menu.dat 0 1 menu.dat 2\r\n");
    EXPECT_NE(Out().find("Built-in applications: Filer"), std::string::npos) << Out();
}

// An entry whose program is not there, or lies on a drive this run has
// not, gets a message box and the launcher stays on it: nothing is started,
// and DOS's message never flashes by.
TEST_F(LauncherRunTest, AMissingProgramIsReportedAndTheLauncherStaysOnTheEntry) {
    File(C("KESTREL/menu.dat"), Sep("Main^0\r\nNOSUCH.EXE^C:\\DOC^Gone^0^0\r\n"
                                    "D:\\GAMES\\X.EXE^^Elsewhere^0^0\r\n"));
    for (const char* keys : {"", "Down "}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(Run(std::string(keys) + "Enter shot " + base_ + "/box.png Enter shot " + base_ +
                      "/after.png F10"),
                  0);
        EXPECT_FALSE(fs::exists(C("KESTREL/ksexe.bat")));
        EXPECT_EQ(Out().find("Bad command"), std::string::npos) << Out();
        // The box stands below the two rows; once closed the list is as
        // before, the pointer on the same row.
        const int row_y = keys[0] ? 21 : 10;
        const std::vector<uint8_t> box = Shot("box.png"), after = Shot("after.png");
        ASSERT_FALSE(box.empty());
        ASSERT_FALSE(after.empty());
        EXPECT_GT(Ink(box, 160, 70, 480, 130), 0);
        EXPECT_EQ(Ink(after, 0, 40, 639, 189), 0);
        EXPECT_GT(Ink(after, 12, row_y, 21, row_y + 10), 0);
    }
}

TEST_F(LauncherRunTest, MissingMenuIsReportedAndALaterSaveCreatesIt) {
    EXPECT_EQ(Run("shot " + base_ + "/missing.png Enter F10"), 0);
    // The message box stands in the middle of the empty list.
    const std::vector<uint8_t> shot = Shot("missing.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_GT(Ink(shot, 160, 70, 480, 130), 0);
    EXPECT_FALSE(fs::exists(C("KESTREL/menu.dat")));
    EXPECT_EQ(Run("Enter Shift+F2 F10"), 0);
    EXPECT_EQ(FileText(C("KESTREL/menu.dat")), Sep("no title^0\r\n"));
}

} // namespace

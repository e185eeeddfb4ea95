#include "app/batch.h"

#include "launcher_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrel {
namespace {

class BatchTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        CopyText(exefile, "C:\\BIN\\KESTREL.EXE");
        CopyText(datafile, "menu.dat");
        CopyText(lastfile, "menu.dat");
        dispmode = 2;
    }
};

TEST_F(BatchTest, SparkWordsFromTheSettingsWord) {
    const struct {
        int16_t flags;
        const char* line;
    } cases[] = {
        {0x242, "spark g3 pw lo"}, {0x203, "spark g4 pw lf"}, {0x200, "spark g1 pw lf"},
        {0x004, "spark w1 pw lf"}, {0x007, "spark w4 pw lf"}, {0x008, "spark a2 pw lf"},
        {0x009, "spark a4 pw lf"}, {0x00A, "spark z1 pw lf"}, {0x00D, "spark z4 pw lf"},
        {0x00E, "spark pw lf"},    {0x00F, "spark pw lf"},    {0x080, "spark g1 pi lf"},
        {0x100, "spark g1 pf lf"}, {0x180, "spark g1 lf"},    {0x1CF, "spark lo"},
        {-1, "spark lo"},          {0x0C1, "spark g2 pi lo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        char line[kSparkSize];
        GenSpark(c.flags, line);
        EXPECT_STREQ(line, c.line);
    }
}

TEST_F(BatchTest, FormsOfAProgram) {
    const struct {
        const char *program, *directory;
        Form form;
    } cases[] = {
        {"", "", Form::None},
        {"", "C:\\DOC", Form::Directory},
        {":GAMES", "", Form::Label},
        {":X.DAT", "", Form::Label},
        {"SUB.DAT", "C:\\MENUS", Form::Menu},
        {"SUB.DAT X", "", Form::Commands},
        {"A.B.DAT", "", Form::Commands},
        {"DAT", "", Form::Commands},
        {"MENU.", "", Form::Commands},
        {"#FILER", "", Form::Application},
        {"#X.DAT", "", Form::Menu},
        {"EDIT.COM NOTES.TXT", "C:\\DOC", Form::Commands},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        SetEntry(0, "t", c.program, c.directory);
        EXPECT_EQ(FormOf(0), c.form);
    }
}

TEST_F(BatchTest, EntryBatchLineByLine) {
    const struct {
        const char* what;
        const char *program, *directory;
        int16_t flags, defaults;
        const char* batch;
        const char* text;
    } cases[] = {
        {"the example", "EDIT.COM NOTES.TXT", "C:\\DOC", 0x242, 0x203, "ksexe.bat",
         "@echo off\ncls\nspark g3 pw lo\nC:\ncd \\DOC\nEDIT.COM NOTES.TXT\nC:\ncd \\BIN\n"
         "spark g4 pw lf\nKESTREL.EXE menu.dat 4 1 menu.dat 2\n"},
        {"the other batch file", "EDIT.COM NOTES.TXT", "C:\\DOC", 0x242, 0x203, "ksex1.bat",
         "@echo off\ncls\nspark g3 pw lo\nC:\ncd \\DOC\nEDIT.COM NOTES.TXT\nC:\ncd \\BIN\n"
         "spark g4 pw lf\nKESTREL.EXE menu.dat 4 e menu.dat 2\n"},
        {"no spark, no directory", "COPY A B;DIR", "", 0, 0x203, "ksexe.bat",
         "@echo off\ncls\nCOPY A B\nDIR\nC:\ncd \\BIN\nKESTREL.EXE menu.dat 4 1 menu.dat 2\n"},
        {"spark with default 0", "X", "", 0x200, 0, "ksexe.bat",
         "@echo off\ncls\nspark g1 pw lf\nX\nC:\ncd \\BIN\nspark g1 pw lf\n"
         "KESTREL.EXE menu.dat 4 1 menu.dat 2\n"},
        {"directory without drive", "X", "\\DOC", 0x1FF, 0x203, "ksexe.bat",
         "@echo off\ncls\ncd \\DOC\nX\nC:\ncd \\BIN\nKESTREL.EXE menu.dat 4 1 menu.dat 2\n"},
        {"application by name", "#FILER", "", 0, 0, "ksexe.bat",
         "@echo off\ncls\nkestrel /k a800\n100\nC:\ncd \\BIN\nKESTREL.EXE menu.dat 4 1 menu.dat "
         "2\n"},
        {"application by a second name", "#DATABASE", "", 0, 0, "ksexe.bat",
         "@echo off\ncls\nkestrel /k ba00\n100\nC:\ncd \\BIN\nKESTREL.EXE menu.dat 4 1 menu.dat "
         "2\n"},
        {"application by codes", "#C800 1C0D", "", 0, 0, "ksexe.bat",
         "@echo off\ncls\nkestrel /k C800 1C0D\n100\nC:\ncd \\BIN\n"
         "KESTREL.EXE menu.dat 4 1 menu.dat 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetEntry(4, "Notes", c.program, c.directory, 0, c.flags);
        sel = 4;
        f_def = c.defaults;
        CopyText(batchfile, c.batch);
        EXPECT_EQ(EntryBatch(4), c.text);
    }
}

// A command that is a batch file, as the command interpreter finds it from
// the entry's directory and the PATH, gets CALL before it; no other line
// changes.
TEST_F(BatchTest, ABatchFileCommandIsCalled) {
    MakeFile("DOC/TEST.BAT", "");
    MakeFile("DOC/TOOL.COM", "");
    MakeFile("DOC/TOOL.BAT", "");
    MakeFile("BIN/ONPATH.BAT", "");
    MakeFile("DOC/ECHO.BAT", ""); // the interpreter runs its own ECHO, never this
    MakeFile("DOC/CD.BAT", "");
    // The launcher's DOS PATH, as every palmtop program gets it.
    setenv("PALMTOP_DOS_PATH", "C:\\NONE;C:\\BIN", 1);
    const struct {
        const char *program, *directory, *lines;
    } cases[] = {
        {"TEST.BAT", "C:\\DOC", "CALL TEST.BAT\n"},
        {"TEST X Y", "C:\\DOC", "CALL TEST X Y\n"},
        {"test>out.txt", "C:\\DOC", "CALL test>out.txt\n"},
        {"@TEST", "\\DOC", "CALL @TEST\n"},
        {"TOOL", "C:\\DOC", "TOOL\n"}, // the .COM comes first
        {"TOOL.BAT", "C:\\DOC", "CALL TOOL.BAT\n"},
        {"ONPATH;EDIT.COM;  CALL TEST", "C:\\DOC", "CALL ONPATH\nEDIT.COM\n  CALL TEST\n"},
        {"call test", "C:\\DOC", "call test\n"},
        {"TEST", "", "TEST\n"}, // not in the launcher's own directory
        {"C:\\DOC\\TEST", "", "CALL C:\\DOC\\TEST\n"},
        {"NOTHERE.BAT", "C:\\DOC", "NOTHERE.BAT\n"},
        {"ECHO hi;ECHO.;CD\\", "C:\\DOC", "ECHO hi\nECHO.\nCD\\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        SetEntry(4, "Notes", c.program, c.directory);
        sel = 4;
        const std::string folder =
            c.directory[0] ? std::string(c.directory[0] == 'C' ? "C:\n" : "") + "cd \\DOC\n" : "";
        EXPECT_EQ(EntryBatch(4), "@echo off\ncls\n" + folder + c.lines +
                                     "C:\ncd \\BIN\nKESTREL.EXE menu.dat 4 1 menu.dat 2\n");
    }
    unsetenv("PALMTOP_DOS_PATH");
}

// The first command's program, looked for as the interpreter will look for
// it: from the entry's directory, then along the PATH. Internal commands and
// drive changes are the interpreter's own; only a command line is looked at.
TEST_F(BatchTest, AMissingProgramIsNamedByItsCommandWord) {
    MakeFile("DOC/EDIT.COM", "");
    MakeFile("DOC/NOTES.TXT", "");
    MakeFile("BIN/TOOL.EXE", "");
    // The launcher's DOS PATH, as every palmtop program gets it.
    setenv("PALMTOP_DOS_PATH", "C:\\NONE;C:\\BIN", 1);
    const struct {
        const char *program, *directory, *missing;
    } cases[] = {
        {"EDIT.COM NOTES.TXT", "C:\\DOC", ""},
        {"EDIT NOTES.TXT", "C:\\DOC", ""},
        {"TOOL", "C:\\DOC", ""}, // along the PATH
        {"C:\\DOC\\EDIT", "", ""},
        {"NOSUCH.EXE /X", "C:\\DOC", "NOSUCH.EXE"},
        {"EDIT", "", "EDIT"},                         // not in the launcher's own directory
        {"NOTES.TXT", "C:\\DOC", "NOTES.TXT"},        // a file, but no program
        {"D:\\GAMES\\X.EXE", "", "D:\\GAMES\\X.EXE"}, // no drive D:
        {"X.EXE", "D:\\GAMES", "X.EXE"},
        {"NOSUCH>OUT.TXT", "", "NOSUCH"},
        {"EDIT.COM;NOSUCH", "C:\\DOC", ""}, // the first command line only
        {"CD \\DOC;EDIT", "", ""},          // internal commands are DOS's
        {"cd..", "", ""},
        {"ECHO off", "", ""},
        {"D:", "", ""}, // a drive change too
        {"#Filer", "", ""},
        {":LABEL", "", ""},
        {"SUB.DAT", "", ""},
        {"", "C:\\DOC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        SetEntry(0, "t", c.program, c.directory);
        EXPECT_EQ(MissingProgram(0), c.missing);
    }
    unsetenv("PALMTOP_DOS_PATH");
}

TEST_F(BatchTest, LauncherInARootDirectory) {
    CopyText(exefile, "D:\\KESTREL.EXE");
    SetEntry(0, "t", "X", "");
    sel = 0;
    dispmode = 7;
    EXPECT_EQ(EntryBatch(0), "@echo off\ncls\nX\nD:\ncd \\\nKESTREL.EXE menu.dat 0 1 menu.dat 7\n");
}

TEST_F(BatchTest, ResetBatchOnlyWhenTheDefaultsAskForSpark) {
    f_def = 0x203;
    EXPECT_EQ(ResetBatch(), "@echo off\ncls\nspark g4 pw lf\ncls\n");
    f_def = 0x1FF;
    EXPECT_EQ(ResetBatch(), "");
    f_def = 0;
    EXPECT_EQ(ResetBatch(), "");
}

TEST_F(BatchTest, WrittenWithCrLf) {
    SetEntry(4, "Notes", "EDIT.COM NOTES.TXT", "C:\\DOC", 0, 0x242);
    sel = 4;
    f_def = 0x203;
    const std::string text = EntryBatch(4);
    CopyText(batchfile, Path("ksexe.bat"));
    // The last launch's file, longer than this one: none of it is left, and
    // the folder keeps its entries as they were (its time stays).
    MakeFile("ksexe.bat", std::string(400, 'x'));
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir_, before);
    ASSERT_TRUE(WriteBatch(text));
    EXPECT_EQ(std::filesystem::last_write_time(dir_), before);
    EXPECT_EQ(ReadFile("ksexe.bat"), "@echo off\r\ncls\r\nspark g3 pw lo\r\nC:\r\ncd \\DOC\r\n"
                                     "EDIT.COM NOTES.TXT\r\nC:\r\ncd \\BIN\r\nspark g4 pw lf\r\n"
                                     "KESTREL.EXE menu.dat 4 1 menu.dat 2\r\n");
    CopyText(batchfile, Path("NOFOLDER\\ksexe.bat"));
    EXPECT_FALSE(WriteBatch("x\n"));
}

} // namespace
} // namespace kestrel

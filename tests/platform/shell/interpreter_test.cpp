#include "interpreter_fixture.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST_F(InterpreterTest, InternalCommandsAnswerWithDosMessages) {
    File("A.TXT", "alpha\r\nbeta\r\n\x1a"
                  "after the end");
    File("SUB/INSIDE.TXT", "x");
    // Drive D's folder went away: not ready, said without DOS's prompt.
    fs::create_directory(Host("D"));
    std::string error;
    ASSERT_TRUE(dos::Mount(*img_, 3, Host("D"), &error)) << error;
    fs::remove(Host("D"));
    struct Case {
        const char* line;
        const char* output;
    } cases[] = {
        {"VER", "\r\nMS-DOS Version 5.00\r\n"},
        {"ECHO hello  world", "hello  world\r\n"},
        {"ECHO", "ECHO is on\r\n"},
        {"ECHO.", "\r\n"},
        {"echo.dot", "dot\r\n"},
        {"", ""},
        {"REM anything at all", ""},
        {"@ECHO at the prompt", "at the prompt\r\n"},
        {"NOSUCH", "Bad command or file name\r\n"},
        {"NOSUCH.TXT", "Bad command or file name\r\n"},
        {"Q:", "Invalid drive specification\r\n"},
        {"CD Q:", "Invalid drive specification\r\n"},
        {"CD \\NOPE", "Invalid directory\r\n"},
        {"CD A.TXT", "Invalid directory\r\n"},
        {"CD", "C:\\\r\n"},
        {"TYPE A.TXT", "alpha\r\nbeta\r\n"},
        {"type nope.txt", "File not found\r\n"},
        {"TYPE", "Required parameter missing\r\n"},
        {"PATH", "PATH=C:\\BIN\r\n"},
        {"SET NOEQUALS", "Syntax error\r\n"},
        {"CLS", "\x1b[2J"},
        {"IF", "Syntax error\r\n"},
        {"IF ERRORLEVEL x ECHO y", "Syntax error\r\n"},
        {"IF a==a", "Syntax error\r\n"},
        {"MD SUB", "Unable to create directory\r\n"},
        {"MD", "Required parameter missing\r\n"},
        {"RD SUB", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"RD NOPE", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"DEL NOPE.TXT", "File not found\r\n"},
        {"REN NOPE.TXT X.TXT", "Duplicate file name or file not found\r\n"},
        {"REN A.TXT SUB\\X.TXT", "Invalid parameter\r\n"},
        {"REN A.TXT", "Invalid number of parameters\r\n"},
        {"COPY NOPE.TXT X.TXT", "File not found\r\n        0 file(s) copied\r\n"},
        {"COPY A.TXT A.TXT", "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
        {"DIR /X", "Invalid switch - /X\r\n"},
        {"DIR Q:", "Invalid drive specification\r\n"},
        {"DIR D:", "Drive not ready\r\n"},
        {"TYPE D:\\F.TXT", "Drive not ready\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.output);
    }
}

TEST_F(InterpreterTest, DirectoriesAndDrivesChange) {
    fs::create_directory(Host("D"));
    std::string error;
    ASSERT_TRUE(dos::Mount(*img_, 3, Host("D"), &error)) << error;
    EXPECT_EQ(Run("MD WORK"), "");
    EXPECT_EQ(Run("MKDIR WORK\\DEEP"), "");
    EXPECT_TRUE(fs::is_directory(Host("work/deep")));
    EXPECT_EQ(Run("cd\\work\\deep"), "");
    EXPECT_EQ(Run("CD"), "C:\\WORK\\DEEP\r\n");
    EXPECT_EQ(Run("cd.."), "");
    EXPECT_EQ(Run("chdir"), "C:\\WORK\r\n");
    EXPECT_EQ(Run("RD DEEP"), "");
    EXPECT_FALSE(fs::exists(Host("work/deep")));
    EXPECT_EQ(Run("d:"), "");
    EXPECT_EQ(dos::GetDrive(), 3);
    EXPECT_EQ(Run("CD C:"), "C:\\WORK\r\n");
    EXPECT_EQ(Run("CD C:\\"), "");
    EXPECT_EQ(Run("C:"), "");
    EXPECT_EQ(Run("CD"), "C:\\\r\n");
}

TEST_F(InterpreterTest, SetAndPathChangeTheEnvironment) {
    EXPECT_EQ(Run("SET greeting=Hello there"), "");
    EXPECT_EQ(Run("SET PATH=C:\\BIN;C:\\UTIL"), "");
    EXPECT_EQ(Run("SET"), "PROMPT=$P$G\r\nGREETING=Hello there\r\nPATH=C:\\BIN;C:\\UTIL\r\n");
    EXPECT_EQ(Run("SET GREETING="), "");
    EXPECT_EQ(Run("PATH ;"), "");
    EXPECT_EQ(Run("PATH"), "No Path\r\n");
    EXPECT_EQ(Run("path c:\\tools"), "");
    EXPECT_EQ(Run("SET"), "PROMPT=$P$G\r\nPATH=C:\\TOOLS\r\n");
}

TEST_F(InterpreterTest, FilesAreCopiedRenamedAndDeleted) {
    File("A.TXT", "one");
    File("B.TXT", "two");
    File("C.DAT", "three");
    fs::create_directory(Host("OUT"));
    EXPECT_EQ(Run("COPY A.TXT NEW.TXT"), "        1 file(s) copied\r\n");
    EXPECT_EQ(Read("new.txt"), "one");
    EXPECT_EQ(Run("COPY *.TXT OUT"), "A.TXT\r\nB.TXT\r\nNEW.TXT\r\n        3 file(s) copied\r\n");
    EXPECT_EQ(Read("OUT/b.txt"), "two");
    EXPECT_EQ(Run("COPY *.TXT OUT\\*.BAK"),
              "A.TXT\r\nB.TXT\r\nNEW.TXT\r\n        3 file(s) copied\r\n");
    EXPECT_EQ(Read("OUT/a.bak"), "one");
    EXPECT_EQ(Run("CD OUT"), "");
    EXPECT_EQ(Run("COPY ..\\C.DAT"), "        1 file(s) copied\r\n");
    EXPECT_EQ(Read("OUT/c.dat"), "three");
    EXPECT_EQ(Run("REN *.BAK *.OLD"), "");
    EXPECT_TRUE(fs::exists(Host("OUT/new.old")));
    EXPECT_EQ(Run("REN C.DAT D.DAT"), "");
    EXPECT_EQ(Run("REN A.TXT D.DAT"), "Duplicate file name or file not found\r\n");
    EXPECT_EQ(Run("DEL *.OLD"), "");
    EXPECT_FALSE(fs::exists(Host("OUT/a.old")));
    EXPECT_TRUE(fs::exists(Host("OUT/a.txt")));
    // All files of a directory only after a Y.
    Type("xn");
    EXPECT_EQ(Run("ERASE *.*"),
              "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\n");
    EXPECT_TRUE(fs::exists(Host("OUT/a.txt")));
    Type("y");
    EXPECT_EQ(Run("DEL \\OUT"),
              "All files in directory will be deleted!\r\nAre you sure (Y/N)?Y\r\n");
    EXPECT_TRUE(fs::is_empty(Host("OUT")));
}

// As DOS's COPY: a file copied on its own keeps its source's date and
// time (which is why "COPY /B A+,," is the DOS way to touch a file), while
// files joined with + make a new file of this moment.
TEST_F(InterpreterTest, CopyKeepsTheSourcesTimeUnlessFilesAreJoined) {
    File("A.TXT", "one");
    File("B.TXT", "two");
    fs::create_directory(Host("OUT"));
    std::tm when = {};
    when.tm_year = 95, when.tm_mon = 5, when.tm_mday = 7, when.tm_hour = 13, when.tm_min = 4;
    when.tm_isdst = -1;
    const time_t old = std::mktime(&when);
    const utimbuf times = {old, old};
    for (const char* f : {"A.TXT", "B.TXT"})
        utime(Host(f).c_str(), &times);
    const auto modified = [&](const char* f) {
        struct stat st {};
        stat(Host(f).c_str(), &st);
        return st.st_mtime;
    };
    struct Case {
        const char* line;
        const char* target;
        bool keeps_time;
    } cases[] = {
        {"COPY A.TXT NEW.TXT", "new.txt", true},
        {"COPY /A A.TXT TEXT.TXT", "text.txt", true},
        {"COPY *.TXT OUT", "OUT/b.txt", true},
        {"COPY A.TXT+B.TXT BOTH.TXT", "both.txt", false},
    };
    for (const Case& c : cases) {
        Run(c.line);
        ASSERT_TRUE(fs::exists(Host(c.target))) << c.line;
        EXPECT_EQ(modified(c.target) == old, c.keeps_time) << c.line;
    }
}

// A big folder: every name listed once, long names by their aliases, and
// every file of a pattern renamed and deleted once.
TEST_F(InterpreterTest, TenThousandFilesEachListedOnce) {
    constexpr int kFiles = 10000;
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        if (i % 10 == 0) {
            std::snprintf(name, sizeof name, "long name %05d.txt", i);
        } else {
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            expected.push_back(name);
            for (char& c : expected.back())
                c = static_cast<char>(std::toupper(c));
        }
        std::ofstream(Host(name)) << i;
    }
    for (int n = 1; n <= kFiles / 10; ++n)
        expected.push_back((n < 10     ? "LONGNA~"
                            : n < 100  ? "LONGN~"
                            : n < 1000 ? "LONG~"
                                       : "LON~") +
                           std::to_string(n) + ".TXT");
    std::sort(expected.begin(), expected.end());
    std::istringstream listing(Run("DIR /B"));
    std::vector<std::string> listed;
    for (std::string line; std::getline(listing, line);)
        listed.push_back(line.substr(0, line.size() - 1)); // CR LF
    EXPECT_EQ(listed, expected);

    EXPECT_EQ(Run("REN F*.TXT *.DOC"), "");
    EXPECT_EQ(Run("DEL *.DOC"), "");
    listing = std::istringstream(Run("DIR /B"));
    listed.clear();
    for (std::string line; std::getline(listing, line);)
        listed.push_back(line.substr(0, line.size() - 1));
    EXPECT_EQ(listed.size(), size_t{kFiles / 10});
    EXPECT_TRUE(std::all_of(listed.begin(), listed.end(),
                            [](const std::string& n) { return n[0] == 'L'; }));
}

TEST_F(InterpreterTest, DirListsNamesSizesDatesAndTotals) {
    File("README", "12345");
    File("KESTREL.EXE", std::string(1234, 'k'));
    fs::create_directory(Host("BIN"));
    std::tm when = {};
    when.tm_year = 95, when.tm_mon = 5, when.tm_mday = 7, when.tm_hour = 13, when.tm_min = 4;
    when.tm_isdst = -1;
    utimbuf times = {std::mktime(&when), std::mktime(&when)};
    for (const char* f : {"README", "KESTREL.EXE", "BIN"})
        utime(Host(f).c_str(), &times);
    when.tm_hour = 0;
    times.actime = times.modtime = std::mktime(&when);
    utime(Host("README").c_str(), &times);

    std::string listing = Run("DIR");
    std::string head = "\r\n Volume in drive C has no label\r\n Directory of C:\\\r\n\r\n"
                       "BIN          <DIR>     06-07-95   1:04p\r\n"
                       "KESTREL  EXE      1234 06-07-95   1:04p\r\n"
                       "README               5 06-07-95  12:04a\r\n"
                       "        3 file(s)       1239 bytes\r\n";
    EXPECT_EQ(listing.substr(0, head.size()), head);
    EXPECT_NE(listing.find(" bytes free\r\n", head.size()), std::string::npos);

    EXPECT_EQ(Run("DIR /B"), "BIN\r\nKESTREL.EXE\r\nREADME\r\n");
    EXPECT_EQ(Run("DIR KESTREL /B"), "KESTREL.EXE\r\n");
    EXPECT_EQ(Run("DIR *.EXE/b"), "KESTREL.EXE\r\n");
    std::string wide = Run("DIR/W");
    EXPECT_NE(wide.find("[BIN]           KESTREL.EXE     README          \r\n"), std::string::npos)
        << wide;
    std::string sub = Run("DIR BIN");
    EXPECT_NE(sub.find(" Directory of C:\\BIN\r\n\r\n.            <DIR>"), std::string::npos)
        << sub;
    EXPECT_NE(Run("DIR *.NOPE").find("File not found\r\n"), std::string::npos);
}

TEST_F(InterpreterTest, ProgramsAreFoundByExtensionInTheCurrentDirectoryThenOnThePath) {
    Program("BIN/TOOL.EXE", "echo bin-exe > \"$PALMTOP_DOS_OUTFILE\"\n");
    Program("BIN/TOOL.COM", "echo bin-com > \"$PALMTOP_DOS_OUTFILE\"\n");
    Program("TOOL.EXE", "echo here-exe > \"$PALMTOP_DOS_OUTFILE\"\n");
    Program("BIN/ONLY.BAT", "");
    File("BIN/ONLY.BAT", "@SET FOUND=only-bat\r\n");
    File("BIN/DATA.TXT", "");
    shell_.env().Set("OUTFILE", Host("out.txt"));
    struct Case {
        const char* line;
        const char* found;
    } cases[] = {
        {"TOOL", "here-exe\n"},       // the current directory comes first
        {"tool.com", "bin-com\n"},    // an extension names the one file
        {"\\BIN\\TOOL", "bin-com\n"}, // .COM before .EXE in one directory
        {"C:\\BIN\\TOOL.EXE", "bin-exe\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(Host("out.txt"));
        EXPECT_EQ(Run(c.line), "");
        EXPECT_EQ(Read("out.txt"), c.found);
    }
    EXPECT_EQ(Run("ONLY"), "");
    EXPECT_EQ(shell_.env().Get("FOUND"), "only-bat");
    EXPECT_EQ(Run("DATA.TXT"), "Bad command or file name\r\n");
    EXPECT_EQ(Run("\\BIN\\DATA"), "Bad command or file name\r\n");
    EXPECT_EQ(Run("PATH ;"), "");
    EXPECT_EQ(Run("ONLY"), "Bad command or file name\r\n");
}

TEST_F(InterpreterTest, AProgramGetsItsTailAndEnvironmentAndGivesTheErrorlevel) {
    Program("BIN/SHOW.COM",
            "printf '%s|' \"$@\" \"$PALMTOP_DOS_GREETING\" > \"$PALMTOP_DOS_OUTFILE\"\n"
            "exit $1\n");
    shell_.env().Set("OUTFILE", Host("out.txt"));
    shell_.env().Set("GREETING", "hi");
    EXPECT_EQ(Run("show 7 two,three"), "");
    EXPECT_EQ(shell_.errorlevel(), 7);
    EXPECT_EQ(Read("out.txt"), "7|two,three|hi|");
    EXPECT_EQ(Run("IF ERRORLEVEL 7 ECHO seven"), "seven\r\n");
    EXPECT_EQ(Run("IF ERRORLEVEL 8 ECHO eight"), "");
    EXPECT_EQ(Run("IF NOT ERRORLEVEL 8 ECHO below eight"), "below eight\r\n");
    EXPECT_EQ(Run("ECHO not a program"), "not a program\r\n");
    EXPECT_EQ(shell_.errorlevel(), 7); // internal commands leave it alone
    // No host program: it goes to the emulator, whose errorlevel for what
    // it cannot load is 11.
    File("BIN/FAKE.EXE", "MZ not a host program");
    EXPECT_EQ(Run("FAKE"), "");
    EXPECT_EQ(shell_.errorlevel(), dos::kInvalidFormat);
}

TEST_F(InterpreterTest, BatchFilesTakeArgumentsLabelsAndConditions) {
    Program("BIN/STATUS.COM", "exit $1\n");
    File("BIN/HELLO.BAT", "@echo off\r\n"
                          "echo %0 says %1 to %2%3\r\n"
                          "status 3\r\n"
                          "if errorlevel 4 goto high\r\n"
                          "if errorlevel 3 goto three\r\n"
                          ":high\r\n"
                          "echo high\r\n"
                          ":three\r\n"
                          "if \"%1\"==\"hello\" echo quoted match\r\n"
                          "if not %2 == world echo not world\r\n"
                          "if exist C:\\BIN\\H*.BAT echo found myself\r\n"
                          "if not exist nothing.txt echo no file\r\n"
                          "shift\r\n"
                          "echo shifted %0 %1\r\n"
                          "goto nowhere\r\n"
                          "echo not reached");
    EXPECT_EQ(Run("HELLO hello moon"), "HELLO says hello to moon\r\n"
                                       "quoted match\r\n"
                                       "not world\r\n"
                                       "found myself\r\n"
                                       "no file\r\n"
                                       "shifted hello moon\r\n"
                                       "Label not found\r\n");
    EXPECT_EQ(shell_.errorlevel(), 3);
    // The batch file's ECHO OFF ends with it.
    EXPECT_EQ(Run("ECHO"), "ECHO is on\r\n");
}

TEST_F(InterpreterTest, WithEchoOnEachBatchLineShowsAfterThePrompt) {
    File("T.BAT", "echo one\r\n@echo two\r\n:label\r\n\r\nrem %1\n");
    EXPECT_EQ(Run("T x"), "\r\nC:\\>echo one\r\none\r\ntwo\r\n\r\nC:\\>rem x\r\n");
}

TEST_F(InterpreterTest, ThePromptShowsWhatPromptAsksFor) {
    File("T.BAT", "echo x\r\n");
    EXPECT_EQ(Run("PROMPT [$p]$_$n$g$$$q$l$b$x"), "");
    EXPECT_EQ(Run("T"), "\r\n[C:\\]\r\nC>$=<|echo x\r\nx\r\n");
    EXPECT_EQ(Run("PROMPT"), "");
    EXPECT_EQ(Run("T"), "\r\nC>echo x\r\nx\r\n");
}

TEST_F(InterpreterTest, CallReturnsAndAPlainBatchReplacesItsCaller) {
    File("OUTER.BAT", "@echo off\r\necho outer 1\r\ncall inner a\r\necho outer 2\r\nchain b\r\n"
                      "echo outer never\r\n");
    File("INNER.BAT", "echo inner %1\r\n");
    File("CHAIN.BAT", "echo chain %1\r\nexit\r\necho chain never\r\n");
    EXPECT_EQ(Run("OUTER"), "outer 1\r\ninner a\r\nouter 2\r\nchain b\r\n");
    EXPECT_TRUE(shell_.exited());
}

// Each batch file that waits for the one it CALLed holds memory: one that
// CALLs itself fails with DOS's out-of-memory message once the palmtop's
// 640 KiB are full (some 8,000 levels of five paragraphs), and each level
// then goes on after its CALL.
TEST_F(InterpreterTest, ABatchFileCallingItselfRunsOutOfMemory) {
    File("SELF.BAT", "@echo off\r\ncall self\r\necho back\r\n");
    const std::string out = Run("SELF");
    EXPECT_EQ(out.find("Insufficient memory\r\n"), 0u) << out.substr(0, 200);
    size_t backs = 0;
    for (size_t at = 0; (at = out.find("back\r\n", at)) != std::string::npos; at += 4)
        ++backs;
    EXPECT_GT(backs, 5000u);
    EXPECT_LT(backs, 10000u);
    EXPECT_EQ(Run("CALL SELF").find("Insufficient memory"), 0u) << "the memory is free again";
}

TEST_F(InterpreterTest, ABatchFileRewrittenWhileItRunsIsReadOnFromItsOldOffset) {
    // "@echo off\r\n" (11 bytes), then "rewrite\r\n" (9): the next line
    // starts at byte 20, which the rewritten file has inside a longer line.
    Program("BIN/REWRITE.COM", "printf '@echo off\\r\\nrem_____new line start\\r\\n"
                               "echo after\\r\\n' > SELF.BAT\n");
    File("SELF.BAT", "@echo off\r\nrewrite\r\necho old line\r\n");
    EXPECT_EQ(Run("SELF"), "Bad command or file name\r\nafter\r\n");
    // Offset 20 is "_new line start": not a command.
    File("GONE.BAT", "@echo off\r\ndel gone.bat\r\necho never\r\n");
    EXPECT_EQ(Run("GONE"), "Batch file missing\r\n");
}

TEST_F(InterpreterTest, PauseWaitsForAKey) {
    File("P.BAT", "@pause\r\n@echo on its way\r\n");
    Type("q");
    EXPECT_EQ(Run("P"), "Press any key to continue . . .\r\non its way\r\n");
    EXPECT_EQ(machine::KeysBuffered(*img_), 0);
}

TEST_F(InterpreterTest, TheBootRunsAutoexecThenPromptsUntilExit) {
    File("AUTOEXEC.BAT", "@echo off\r\necho booted %PATH% %COMSPEC%\r\ncd bin\r\n");
    fs::create_directory(Host("BIN"));
    Type("ver\rexit\r");
    std::vector<bool> prompts;
    shell_.on_prompt = [&](bool waiting) { prompts.push_back(waiting); };
    out_.written.clear();
    EXPECT_EQ(shell_.Boot(nullptr), 0);
    EXPECT_EQ(out_.written, "booted C:\\BIN C:\\BIN\\COMMAND.COM\r\n\r\n"
                            "C:\\BIN>ver\r\n\r\nMS-DOS Version 5.00\r\n\r\n"
                            "C:\\BIN>exit\r\n");
    EXPECT_EQ(prompts, (std::vector<bool>{true, false, true, false}));
}

TEST_F(InterpreterTest, TheBootRunsItsCommandLineInsteadOfAutoexec) {
    File("AUTOEXEC.BAT", "echo autoexec\r\n");
    std::string line = "echo given & exit";
    Type("exit\r");
    out_.written.clear();
    shell_.Boot(&line);
    EXPECT_EQ(out_.written, "given & exit\r\n\r\nC:\\>exit\r\n");
}

} // namespace

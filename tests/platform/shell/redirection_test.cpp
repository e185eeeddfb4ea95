// Batch lines as DOS runs them: redirection, pipes, devices, FOR, COPY +,
// ECHO and IF, each a table of lines and what the console and the files
// then hold.
#include "interpreter_fixture.h"

namespace {

struct LineCase {
    const char* line;
    const char* console; // what the interpreter writes
    const char* file;    // the file that then holds `holds`, or null
    const char* holds;
};

class BatchLinesTest : public InterpreterTest {
  protected:
    // Runs each line in turn, as typed, and checks what it wrote.
    void Check(const std::vector<LineCase>& cases) {
        for (const LineCase& c : cases) {
            SCOPED_TRACE(c.line);
            EXPECT_EQ(Run(c.line), c.console);
            if (c.file) {
                EXPECT_EQ(Read(c.file), c.holds);
            }
        }
    }
};

TEST_F(BatchLinesTest, RedirectionInEveryFormAndPlace) {
    File("IN.TXT", "typed\r\n");
    File("ENDED.TXT", "old\r\n\x1a");
    File("SUB/KEEP.TXT", "");
    Program("BIN/SHOUT.COM", "echo \"shout $*\"\n");
    Program("BIN/LINES.COM", "n=0; while IFS= read -r l; do n=$((n+1)); done; echo \"$n lines\"\n");
    File("BIN/TWO.BAT", "@echo first %1\r\n@echo second\r\n");
    const std::vector<LineCase> cases = {
        {"ECHO a >F.TXT b", "", "f.txt", "a b\r\n"},
        {"ECHO a>F.TXT", "", "f.txt", "a\r\n"},
        {"ECHO c >> F.TXT", "", "f.txt", "a\r\nc \r\n"}, // the blank before ">" stays
        {">F.TXT ECHO front", "", "f.txt", "front\r\n"},
        {"ECHO more>>ENDED.TXT", "", "ENDED.TXT", "old\r\nmore\r\n"}, // over the Ctrl+Z
        {"ECHO new >> NEW.TXT", "", "new.txt", "new \r\n"},
        {"VER > V.TXT", "", "v.txt", "\r\nMS-DOS Version 5.00\r\n"},
        {"TYPE IN.TXT>T.TXT", "", "t.txt", "typed\r\n"},
        {"DIR NOPE.* > D.TXT", "", nullptr, nullptr},
        {"SET > S.TXT", "", "s.txt", "PATH=C:\\BIN\r\nPROMPT=$P$G\r\n"},
        {"SHOUT x y > P.TXT", "", "p.txt", "shout x y\n"},
        {"LINES < IN.TXT > L.TXT", "", "l.txt", "1 lines\n"},
        {"LINES<NUL>L.TXT", "", "l.txt", "0 lines\n"},
        {"TWO arg > B.TXT", "", "b.txt", "first arg\r\nsecond\r\n"},
        {"ECHO gone > NUL", "", nullptr, nullptr},
        {"ECHO gone > NOSUB\\NUL.TXT", "File creation error\r\n", nullptr, nullptr},
        {"ECHO x > NOWHERE\\F.TXT", "File creation error\r\n", nullptr, nullptr},
        {"LINES < MISSING.TXT", "File not found\r\n", nullptr, nullptr},
        {"ECHO x >", "Syntax error\r\n", nullptr, nullptr},
        {"PAUSE < IN.TXT", "Press any key to continue . . .\r\n", nullptr, nullptr},
        {"DEL SUB\\*.* < NUL",
         "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\n", nullptr, nullptr},
        {"ECHO after", "after\r\n", nullptr, nullptr},
    };
    Check(cases);
    EXPECT_NE(Read("d.txt").find("File not found"), std::string::npos);
    EXPECT_TRUE(fs::exists(Host("SUB/KEEP.TXT")));
    EXPECT_EQ(Run("ECHO y| DEL SUB"),
              "All files in directory will be deleted!\r\nAre you sure (Y/N)?Y\r\n");
    EXPECT_FALSE(fs::exists(Host("SUB/KEEP.TXT")));
    // A read-only file is not overwritten, and nothing runs.
    File("RO.TXT", "keep");
    chmod(Host("RO.TXT").c_str(), 0444);
    Program("BIN/MARK.COM", "echo ran > \"$PALMTOP_DOS_MARKED\"\n");
    shell_.env().Set("MARKED", Host("marked"));
    for (const char* line : {"MARK > RO.TXT", "MARK < NONE.TXT", "MARK >> NO\\F.TXT"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(Run(line), "");
        EXPECT_FALSE(fs::exists(Host("marked")));
    }
    EXPECT_EQ(Read("RO.TXT"), "keep");
    EXPECT_EQ(Run("MARK > NUL"), "");
    EXPECT_TRUE(fs::exists(Host("marked")));
}

TEST_F(BatchLinesTest, PipesRunTheWriterToItsEndThenTheReader) {
    File("IN.TXT", "1\r\n2\r\n3\r\n");
    Program("BIN/LINES.COM", "n=0; while IFS= read -r l; do n=$((n+1)); done; echo \"$n lines\"\n");
    Program("BIN/MARK.COM", "while IFS= read -r l; do echo \"> $l\"; done\n");
    fs::create_directory(Host("TMP"));
    const std::vector<LineCase> cases = {
        {"TYPE IN.TXT | LINES > L.TXT", "", "l.txt", "3 lines\n"},
        {"ECHO one|LINES>L.TXT", "", "l.txt", "1 lines\n"},
        {"DIR /B *.TXT | MARK | LINES > L.TXT", "", "l.txt", "2 lines\n"},
        {"ECHO shout| MARK > U.TXT", "", "u.txt", "> shout\r\n"},
        {"TYPE NOPE.TXT | LINES > L.TXT", "", "l.txt", "1 lines\n"},    // the message went in
        {"ECHO kept>>L.TXT | LINES", "", "l.txt", "1 lines\nkept\r\n"}, // nothing to the pipe
    };
    Check(cases);
    // The pipe's files are gone: in the root, and in %TEMP% when it is set.
    shell_.env().Set("TEMP", "C:\\TMP");
    EXPECT_EQ(Run("ECHO x | LINES > L.TXT"), "");
    EXPECT_EQ(Read("l.txt"), "1 lines\n");
    for (const auto& e : fs::recursive_directory_iterator(base_))
        EXPECT_EQ(e.path().string().find("$$$"), std::string::npos) << e.path();
}

TEST_F(BatchLinesTest, DevicesAreInEveryFolderWithAnyExtension) {
    File("F.TXT", "text");
    fs::create_directory(Host("SUB"));
    const std::vector<LineCase> cases = {
        {"COPY F.TXT NUL", "        1 file(s) copied\r\n", nullptr, nullptr},
        {"COPY F.TXT SUB\\NUL.DAT", "        1 file(s) copied\r\n", nullptr, nullptr},
        {"TYPE NUL", "", nullptr, nullptr},
        {"TYPE nul.txt", "", nullptr, nullptr},
        {"COPY NUL E.TXT", "        1 file(s) copied\r\n", "e.txt", ""},
        {"IF EXIST SUB\\NUL ECHO folder", "folder\r\n", nullptr, nullptr},
        {"IF EXIST F.TXT\\NUL ECHO folder", "", nullptr, nullptr},
        {"IF EXIST NOPE\\NUL ECHO folder", "", nullptr, nullptr},
        {"IF EXIST \\NUL ECHO root", "root\r\n", nullptr, nullptr},
        {"IF EXIST SUB\\CON.TXT ECHO con", "con\r\n", nullptr, nullptr},
    };
    Check(cases);
    for (const char* device :
         {"NUL", "PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$"}) {
        for (std::string name : {std::string(device), std::string(device) + ".TXT",
                                 "SUB\\" + std::string(device) + ".X"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Run("ECHO hidden > " + name), "");
            EXPECT_EQ(Run("IF EXIST " + name + " ECHO here"), "here\r\n");
            EXPECT_EQ(Run("TYPE " + name), "");
        }
    }
    // Nothing of them reached the host folders.
    EXPECT_EQ(std::distance(fs::directory_iterator(Host("SUB")), fs::directory_iterator()), 0);
}

TEST_F(BatchLinesTest, ForRunsItsCommandForEachItemAndFile) {
    File("B.TXT", "bee\r\n");
    File("A.TXT", "ay\r\n");
    File("C.DAT", "");
    File("SUB/Z.TXT", "");
    File("SAY.BAT", "@echo said %1\r\n");
    File("LOOP.BAT", "@echo off\r\nfor %%f in (*.txt) do type %%f >> ALL.OUT\r\n"
                     "for %%x in (one,two;three) do echo [%%x]\r\n");
    const std::vector<LineCase> cases = {
        {"FOR %v IN (x y) DO ECHO %v", "x\r\ny\r\n", nullptr, nullptr},
        {"for %F in (*.TXT C.DAT SUB\\*.TXT) do echo %F",
         "A.TXT\r\nB.TXT\r\nC.DAT\r\nSUB\\Z.TXT\r\n", nullptr, nullptr},
        {"FOR %v IN (a b) DO ECHO %v> F.OUT", "", "f.out", "b\r\n"},
        {"FOR %v IN (a b) DO ECHO %v>>G.OUT", "", "g.out", "a\r\nb\r\n"},
        {"FOR %v IN (*.NONE) DO ECHO %v", "", nullptr, nullptr},
        {"FOR %v IN (a b) DO CALL SAY %v", "said a\r\nsaid b\r\n", nullptr, nullptr},
        {"FOR %v IN (a b) DO SAY %v", "said a\r\n", nullptr, nullptr},
        {"LOOP", "[one]\r\n[two]\r\n[three]\r\n", "all.out", "ay\r\nbee\r\n"},
        {"FOR %v IN (a) DO FOR %w IN (b) DO ECHO %w", "FOR cannot be nested\r\n", nullptr, nullptr},
        {"FOR v IN (a) DO ECHO", "Syntax error\r\n", nullptr, nullptr},
        {"FOR %v IN a DO ECHO", "Syntax error\r\n", nullptr, nullptr},
        {"FOR %v IN (a) ECHO %v", "Syntax error\r\n", nullptr, nullptr},
    };
    // With ECHO OFF the commands' own output alone, as in a batch file.
    Run("ECHO OFF");
    Check(cases);
    // With ECHO ON, at the prompt as in a batch file, each command is shown
    // after the prompt before it runs, unless "@" hides it.
    Run("ECHO ON");
    EXPECT_EQ(Run("FOR %v IN (x y) DO ECHO %v"),
              "\r\nC:\\>ECHO x\r\nx\r\n\r\nC:\\>ECHO y\r\ny\r\n");
    EXPECT_EQ(Run("FOR %v IN (x y) DO @ECHO %v"), "x\r\ny\r\n");
}

TEST_F(BatchLinesTest, CopyJoinsFilesAsText) {
    const std::vector<LineCase> cases = {
        {"COPY A.TXT+B.TXT C.TXT", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n", "c.txt",
         "one\r\ntwo\r\n\x1a"},
        {"COPY /B A.TXT + B.TXT C.TXT", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n", "c.txt",
         "one\r\n\x1atailtwo\r\n"},
        {"COPY A.TXT/A C.TXT/B", "        1 file(s) copied\r\n", "c.txt", "one\r\n"},
        {"COPY A.TXT C.TXT", "        1 file(s) copied\r\n", "c.txt", "one\r\n\x1atail"},
        {"COPY A.TXT+NONE.TXT+B.TXT", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n", "A.TXT",
         "one\r\ntwo\r\n\x1a"},
        {"COPY *.DAT ALL.X", "X.DAT\r\nY.DAT\r\n        1 file(s) copied\r\n", "all.x", "xy\x1a"},
        {"COPY NONE+NADA X", "File not found\r\n        0 file(s) copied\r\n", nullptr, nullptr},
    };
    File("X.DAT", "x");
    File("Y.DAT", "y");
    for (const LineCase& c : cases) {
        File("A.TXT", "one\r\n\x1atail");
        File("B.TXT", "two\r\n");
        Check({c});
    }
}

TEST_F(BatchLinesTest, EchoIfAndPercentAsDos) {
    File("T.BAT", "@echo 100% sure\r\n@echo %1%\r\n@if \"%1\"==\"a b\" echo same\r\n");
    const std::vector<LineCase> cases = {
        {"ECHO  two blanks", " two blanks\r\n", nullptr, nullptr},
        {"ECHO a   b  ", "a   b  \r\n", nullptr, nullptr},
        {"ECHO.", "\r\n", nullptr, nullptr},
        {"ECHO.text", "text\r\n", nullptr, nullptr},
        {"ECHO,comma", "comma\r\n", nullptr, nullptr},
        {"ECHO/slash", "/slash\r\n", nullptr, nullptr},
        {"ECHO   ", "ECHO is on\r\n", nullptr, nullptr},
        {"ECHO 50%", "50%\r\n", nullptr, nullptr}, // no expansion at the prompt
        {"T x", "100 sure\r\nx\r\n", nullptr, nullptr},
        {"IF \"a b\"==\"a b\" ECHO same", "Syntax error\r\n", nullptr, nullptr},
        {"IF ab==ab ECHO same", "same\r\n", nullptr, nullptr},
        {"IF ab == ab ECHO same", "same\r\n", nullptr, nullptr},
        {"IF ==ab ECHO same", "Syntax error\r\n", nullptr, nullptr},
        {"IF ab== ECHO same", "", nullptr, nullptr}, // "ECHO" is the second string
        {"IF NOT a==b ECHO differ", "differ\r\n", nullptr, nullptr},
        {"IF a==a", "Syntax error\r\n", nullptr, nullptr},
    };
    Check(cases);
}

TEST_F(BatchLinesTest, LinesAreCutAt127Characters) {
    const std::string long_text(140, 'x');
    File("LONG.BAT", "@echo " + long_text + "\r\n@echo next\r\n");
    EXPECT_EQ(Run("LONG"), std::string(121, 'x') + "\r\nnext\r\n");
    EXPECT_EQ(Run("ECHO " + long_text), std::string(122, 'x') + "\r\n");
    // Expansion past the limit is cut too.
    shell_.env().Set("BIG", long_text);
    File("BIG.BAT", "@echo %BIG%\r\n");
    EXPECT_EQ(Run("BIG"), std::string(121, 'x') + "\r\n");
}

TEST_F(BatchLinesTest, TheSmallerCommands) {
    img_->fixed_clock = 1798000000; // 2026-12-23, a Wednesday, in UTC
    setenv("TZ", "UTC", 1);
    tzset();
    Program("BIN/SHOW.COM", "echo \"ran $*\" > \"$PALMTOP_DOS_OUTFILE\"\n");
    shell_.env().Set("OUTFILE", Host("out.txt"));
    const std::vector<LineCase> cases = {
        {"DATE 1-2-27", "", nullptr, nullptr},
        {"ECHO.|DATE", "Current date is Sat 01-02-2027\r\nEnter new date (mm-dd-yy): \r\n", nullptr,
         nullptr},
        {"DATE 2-30-27 < NUL", "Invalid date\r\nEnter new date (mm-dd-yy): ", nullptr, nullptr},
        {"TIME 1:02p", "", nullptr, nullptr},
        {"TIME < NUL", "Current time is  1:02:00.00p\r\nEnter new time: ", nullptr, nullptr},
        {"TIME 25:00 <NUL", "Invalid time\r\nEnter new time: ", nullptr, nullptr},
        {"VOL", "\r\n Volume in drive C has no label\r\n", nullptr, nullptr},
        {"VOL Q:", "Invalid drive specification\r\n", nullptr, nullptr},
        {"BREAK", "BREAK is off\r\n", nullptr, nullptr},
        {"BREAK ON", "", nullptr, nullptr},
        {"BREAK", "BREAK is on\r\n", nullptr, nullptr},
        {"BREAK MAYBE", "Must specify ON or OFF\r\n", nullptr, nullptr},
        {"VERIFY ON", "", nullptr, nullptr},
        {"VERIFY", "VERIFY is on\r\n", nullptr, nullptr},
        {"LH SHOW 1 2", "", "out.txt", "ran 1 2\n"},
        {"LOADHIGH ECHO hi", "hi\r\n", nullptr, nullptr},
        {"CTTY CON", "", nullptr, nullptr},
        {"CTTY AUX", "Invalid device\r\n", nullptr, nullptr},
    };
    Check(cases);
    // The date and time set are the machine's, which every program sees.
    dos::DateTime now = dos::GetDateTime();
    EXPECT_EQ(now.year * 10000 + now.month * 100 + now.day, 20270102);
    EXPECT_EQ(now.hour * 100 + now.minute, 1302);
    // Typed at the prompt: a wrong date asks again, Enter keeps it.
    Type("13-1-27\r\r");
    EXPECT_EQ(Run("DATE"),
              "Current date is Sat 01-02-2027\r\nEnter new date (mm-dd-yy): 13-1-27\r\n"
              "Invalid date\r\nEnter new date (mm-dd-yy): \r\n");
    unsetenv("TZ");
    tzset();
}

// A link on the drive back to a folder above it makes a loop no DOS disk
// has: DIR /S goes down it no deeper than CD could (67 characters after
// the drive), and ends.
TEST_F(BatchLinesTest, DirSubGoesNoDeeperThanCdAtALoopOfLinks) {
    File("LOOP/E.TXT", "e");
    fs::create_directory_symlink("..", Host("LOOP/BACK"));
    std::string expected, folder = "\\LOOP";
    for (; folder.size() <= 67; folder += "\\BACK\\LOOP")
        expected += "C:" + folder + "\\E.TXT\r\n";
    EXPECT_EQ(Run("DIR /B /S E.TXT"), expected);
    EXPECT_NE(Run("CD " + folder.substr(0, folder.size() - 5)), "") << "CD took a longer path";
}

// Ctrl+C typed while DIR /S lists ends it before the next folder.
TEST_F(BatchLinesTest, CtrlCEndsADirListingBeforeItsNextFolder) {
    File("A.TXT", "");
    File("SUB/B.TXT", "");
    Type("\x03");
    EXPECT_EQ(Run("DIR /B /S *.TXT"), "C:\\A.TXT\r\n^C\r\n");
    EXPECT_EQ(Run("DIR /B /S *.TXT"), "C:\\A.TXT\r\nC:\\SUB\\B.TXT\r\n");
}

TEST_F(BatchLinesTest, DirSwitchesAndDircmd) {
    File("B.TXT", "bb");
    File("A.DAT", "aaa");
    File("C.TXT", "c");
    File("SUB/D.TXT", "dddd");
    File("SUB/DEEP/E.TXT", "e");
    File("HID.TXT", "");
    ASSERT_EQ(dos::SetAttributes("HID.TXT", dos::kHidden), dos::kOk);
    const std::vector<LineCase> cases = {
        {"DIR /B", "A.DAT\r\nB.TXT\r\nC.TXT\r\nSUB\r\n", nullptr, nullptr},
        {"DIR /B /A", "A.DAT\r\nB.TXT\r\nC.TXT\r\nHID.TXT\r\nSUB\r\n", nullptr, nullptr},
        {"DIR /B /A:H", "HID.TXT\r\n", nullptr, nullptr},
        {"DIR /B /AD", "SUB\r\n", nullptr, nullptr},
        {"DIR /B /A-D", "A.DAT\r\nB.TXT\r\nC.TXT\r\nHID.TXT\r\n", nullptr, nullptr},
        {"DIR /B /O", "SUB\r\nA.DAT\r\nB.TXT\r\nC.TXT\r\n", nullptr, nullptr},
        {"DIR /B /O-N", "SUB\r\nC.TXT\r\nB.TXT\r\nA.DAT\r\n", nullptr, nullptr},
        {"DIR /B /OS /A-D-H", "C.TXT\r\nB.TXT\r\nA.DAT\r\n", nullptr, nullptr},
        {"DIR /B /OE", "SUB\r\nA.DAT\r\nB.TXT\r\nC.TXT\r\n", nullptr, nullptr},
        {"DIR /B /L *.TXT", "b.txt\r\nc.txt\r\n", nullptr, nullptr},
        {"DIR /B /S *.TXT", "C:\\B.TXT\r\nC:\\C.TXT\r\nC:\\SUB\\D.TXT\r\nC:\\SUB\\DEEP\\E.TXT\r\n",
         nullptr, nullptr},
        {"DIR /X", "Invalid switch - /X\r\n", nullptr, nullptr},
        {"DIR /O:Q", "Invalid switch - /O\r\n", nullptr, nullptr},
    };
    Check(cases);
    const std::string listed = Run("DIR /S /A-D *.TXT");
    const std::string body = " Directory of C:\\\r\n\r\n"
                             "B        TXT         2 ";
    EXPECT_NE(listed.find(body), std::string::npos) << listed;
    for (const char* part : {"        3 file(s)          3 bytes\r\n\r\n Directory of C:\\SUB\r\n",
                             " Directory of C:\\SUB\\DEEP\r\n",
                             "Total files listed:\r\n        5 file(s)          8 bytes\r\n"})
        EXPECT_NE(listed.find(part), std::string::npos) << part << listed;
    // DIRCMD's switches count as typed first; /-B takes one back.
    shell_.env().Set("DIRCMD", "/B /O-N");
    EXPECT_EQ(Run("DIR *.TXT"), "C.TXT\r\nB.TXT\r\n");
    EXPECT_EQ(Run("DIR *.TXT /-B").find("\r\n Volume in drive C has no label\r\n"), 0u);
    shell_.env().Set("DIRCMD", "");
    // /P waits for a key after each 23 lines.
    for (int i = 0; i < 30; ++i)
        File("MANY/F" + std::to_string(i + 10) + ".TXT", "");
    Type("  ");
    const std::string paged = Run("DIR MANY /P");
    // The volume and folder lines (4), the dot entries and F10 to F26.
    const std::string pause = "Press any key to continue . . .\r\n\r\n(continuing C:\\MANY)\r\n";
    EXPECT_EQ(paged.find(pause) + pause.size(), paged.find("F27      TXT")) << paged;
    EXPECT_EQ(machine::KeysBuffered(*img_), 1);
}

TEST_F(BatchLinesTest, CtrlCInABatchFileAsksWhetherToEndIt) {
    File("OUTER.BAT", "@echo off\r\ncall inner\r\necho outer after\r\n");
    File("INNER.BAT", "echo one\r\npause\r\necho two\r\necho three\r\n");
    Type("x\x03n\x03y");
    EXPECT_EQ(Run("OUTER"), "one\r\nPress any key to continue . . .\r\n"
                            "^C\r\n\r\nTerminate batch job (Y/N)?N\r\ntwo\r\n"
                            "^C\r\n\r\nTerminate batch job (Y/N)?Y\r\n");
    EXPECT_EQ(Run("ECHO"), "ECHO is on\r\n");

    // Ctrl+C at PAUSE is a break, not the key it waits for: N waits on,
    // Y ends the batch files, and a FOR that ran the PAUSE with them.
    File("LOOP.BAT", "@echo off\r\nfor %%v in (a b c) do pause\r\necho loop after\r\n");
    Type("x\x03n\x03y");
    EXPECT_EQ(Run("LOOP"),
              "Press any key to continue . . .\r\n"
              "Press any key to continue . . .^C\r\n\r\nTerminate batch job (Y/N)?N\r\n"
              "^C\r\n\r\nTerminate batch job (Y/N)?Y\r\n");
    EXPECT_EQ(machine::KeysBuffered(*img_), 0);
}

} // namespace

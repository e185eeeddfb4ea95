// Child programs, Ctrl+C and critical errors of real DOS programs.
#include "tests/common/processes.h"
#include "tests/platform/emu/run_fixture.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

class ChildTest : public DosRunTest {};

// A parent that frees memory with 4Ah starts a .COM and an .EXE inside its
// own memory and a host program through the program start; 4Dh gives each
// code. Before 4Ah there is no room (8); the child gets its tail, its FCB
// and the inherited handle, not the one opened not to be inherited.
TEST_F(ChildTest, AParentStartsChildrenAndGetsTheirCodes) {
    File(C("HOST.COM"), "#!/bin/sh\necho host $1\nexit 5\n");
    chmod(C("HOST.COM").c_str(), 0755);
    EXPECT_EQ(Run("PARENT"), 0);
    EXPECT_EQ(Out(), "error 0008\r\n"
                     " a b|FCBNAME TXT|0006\r\n0007\r\n"
                     "relocated data\r\nfar pointer too\r\n0009\r\n"
                     "host a\n0005\r\n");
    EXPECT_EQ(FileText(C("out.txt")), "from the child");
    EXPECT_EQ(Err(), "");
}

// Standard output put on a file with 46h is what a child inherits as its
// standard output, a DOS child in the parent's memory and a host program
// alike: their output lands in the file between the parent's lines, and
// the console, put back, gets only what follows.
TEST_F(ChildTest, AChildInheritsStandardOutputRedirectedWithForceDuplicate) {
    File(C("HOST.COM"), "#!/bin/sh\necho host $1\n");
    chmod(C("HOST.COM").c_str(), 0755);
    struct Case {
        const char* line;
        const char* file;
    };
    const Case cases[] = {
        {"REDIR TAIL.COM", "parent\r\n[ in] @:TAIL    COM @:           \r\nafter\r\n"},
        {"REDIR HOST.COM", "parent\r\nhost in\nafter\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), 0);
        EXPECT_EQ(Out(), "back\r\n");
        EXPECT_EQ(FileText(C("out.txt")), c.file);
    }
}

// A child ended by Ctrl+C: the parent goes on, and 4Dh says how it ended
// (AH 1); the int 23h it hooked is the parent's again. An overlay is loaded
// where the program asks, and runs nothing.
TEST_F(ChildTest, TheWayAChildEndedAndOverlays) {
    EXPECT_EQ(RunKeys("PARENT b", "Ctrl+C"), 0);
    EXPECT_EQ(Out(), "^C\r\n0100\r\n");
    // A vector the child hooked is put back as the parent had it.
    EXPECT_EQ(RunKeys("VECTORS", "x"), 0);
    // (F0AFh: the palmtop's own entry for int 23h.)
    EXPECT_EQ(Out(), "F0AF\r\n0000 key x\r\nF0AF\r\n");
    EXPECT_EQ(Run("OVERLAY"), 0);
    EXPECT_EQ(Out(), "1E8A\r\nerror 0002\r\n"); // mov bl,[80h]: CHILD.COM's first bytes
}

// A shell-out: COMMAND.COM through COMSPEC runs a batch file, whose last
// program's errorlevel is COMMAND's code.
TEST_F(ChildTest, AProgramRunsCommandOnABatchFile) {
    std::filesystem::create_directories(C("BIN"));
    std::filesystem::create_symlink(COMMAND, C("BIN/COMMAND.COM"));
    File(C("TEST.BAT"), "@ECHO OFF\r\nECHO in the batch %1\r\nRELOC\r\n");
    EXPECT_EQ(Run("SHELL TEST.BAT one"), 0);
    EXPECT_EQ(Out(), "in the batch one\r\nrelocated data\r\nfar pointer too\r\n0009\r\n");
}

// A program that starts itself through COMMAND.COM nests only as deep as
// the palmtop's 640 KiB hold (each level keeps 4 KiB, and the interpreter
// between holds its part): then 4Bh fails with DOS's error 8. The time-out
// ends every program of the nest, and the run with status 124.
TEST_F(ChildTest, ANestOfProgramsRunsOutOfMemoryAndEndsAtTheTimeOut) {
    std::filesystem::create_directories(C("BIN"));
    std::filesystem::create_symlink(COMMAND, C("BIN/COMMAND.COM"));
    EXPECT_EQ(Run("NEST", "--timeout=60"), 1);
    const std::string out = Out();
    const size_t levels = std::count(out.begin(), out.end(), '+');
    EXPECT_GT(levels, 30u) << out;
    EXPECT_LT(levels, 100u) << out;
    EXPECT_NE(out.find("+ error 0008"), std::string::npos) << out;
    // The deepest spins: all of them end at the time-out.
    EXPECT_EQ(Run("NEST s", "--timeout=2"), 124);
    EXPECT_NE(Out().find('+'), std::string::npos);
    int left = ProcessesWorkingIn(C(""));
    for (int i = 0; i < 100 && left; ++i, left = ProcessesWorkingIn(C("")))
        usleep(10000);
    EXPECT_EQ(left, 0) << "programs of the run still running";
}

// Ctrl+C or Ctrl+Break ends a program waiting on the keyboard's status:
// DOS's 0Bh looks for them, and with BREAK ON every DOS call does; another
// key is a key. A raw read (07h) takes Ctrl+C as a character, but leaves
// Ctrl+Break for DOS's next look (02h). A program that hooks int 1Bh has
// it called for Ctrl+Break instead, DOS sees no break, and 0040:0071 has
// bit 7 set. A child ended by Ctrl+Break ended as by Ctrl+C (4Dh: AH 1).
TEST_F(ChildTest, CtrlCAndCtrlBreakEndAProgramWaitingOnTheKeyboardStatus) {
    // mov ah,7; int 21h; mov ah,2; mov dl,'!'; int 21h; int 20h
    File(C("RAW.COM"), "\xB4\x07\xCD\x21\xB4\x02\xB2!\xCD\x21\xCD\x20");
    struct Case {
        const char* line;
        const char* keys;
        const char* out;
        int status;
    };
    const Case cases[] = {
        {"BRKLOOP", "Ctrl+C", "^C\r\n", 0},
        {"BRKLOOP", "x", "key", 3},
        {"BRKLOOP on", "Ctrl+C", "^C\r\n", 0},
        {"BRKLOOP", "Ctrl+Break", "^C\r\n", 0},
        {"BRKLOOP on", "Ctrl+Break", "^C\r\n", 0},
        {"BRKLOOP h", "Ctrl+Break x", "key 0001 0080", 3},
        {"BRKLOOP h", "Ctrl+Break Ctrl+Break x", "key 0002 0080", 3},
        {"PARENT b", "Ctrl+Break", "^C\r\n0100\r\n", 0},
        {"RAW", "Ctrl+C", "!", 0},
        {"RAW", "Ctrl+Break x", "^C\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.keys);
        EXPECT_EQ(RunKeys(c.line, c.keys), c.status);
        EXPECT_EQ(Out(), c.out);
    }
}

// DOS's critical errors: a file made in a write-protected folder, and a
// file opened on a drive whose folder was taken away while the palmtop ran
// (EJECT.COM, a host program, moves it). DOS's prompt with the answer typed
// (fail: error 83; retry asks again; abort ends the program), or the
// program's own handler, called with AH the kind of error (a write to the
// directory, a read of it), AL the drive and DI the error (write protect,
// not ready). A file deleted or renamed, a folder made there, the same;
// with the folder there the file is read.
TEST_F(ChildTest, CriticalErrorsOfAWriteProtectedFolderAndADriveWhoseFolderIsGone) {
    std::filesystem::create_directories(C("RO"));
    File(C("RO/OLD.TXT"), "old");
    chmod(C("RO").c_str(), 0555);
    const std::string d = base_ + "/d";
    std::filesystem::create_directories(d);
    File(d + "/FILE.TXT", "card");
    File(C("EJECT.COM"), "#!/bin/sh\n/bin/mv " + d + " " + d + ".out\n");
    chmod(C("EJECT.COM").c_str(), 0755);
    File(C("T.BAT"), "@ECHO OFF\r\nCRIT %1\r\nEJECT\r\nCRIT %2%1\r\n");
    const std::string wp = "\r\nWrite protect error writing drive C\r\nAbort, Retry, Fail?";
    const std::string nr = "card\r\nNot ready reading drive D\r\nAbort, Retry, Fail?";
    const std::string failed = "F\r\n0053 0000 0000 0000\r\n";
    struct Case {
        const char* line;
        const char* keys;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"CRIT", "F", wp + failed, 1},
        {"CRIT", "x R f", wp + "R\r\n" + wp + failed, 1},
        {"CRIT", "A", wp + "A\r\n", 0},
        {"CRIT h", "", "0053 0001 1D02 0000\r\n", 1},
        {"CRIT d", "F", wp + failed, 1},
        {"CRIT m", "F", wp + failed, 1},
        {"CRIT n", "F", wp + failed, 1},
        {"T r", "F", nr + failed, 1},
        {"T r", "x R f", nr + "R\r\n" + nr.substr(4) + failed, 1},
        {"T r", "A", nr + "A\r\n", 0},
        {"T r h", "", "card0053 0001 1C03 0002\r\n", 1},
        {"T e", "F", nr + failed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.keys);
        File(base_ + "/keys", c.keys);
        EXPECT_EQ(Run(c.line, "--drive D=" + d + " --keys=" + base_ + "/keys"), c.status);
        EXPECT_EQ(Out(), c.out);
        if (std::filesystem::exists(d + ".out")) std::filesystem::rename(d + ".out", d);
    }
    // DOS asks on the console even when standard output goes to a file.
    File(base_ + "/keys", "F");
    EXPECT_EQ(Run("CRIT > REPORT.TXT", "--keys=" + base_ + "/keys"), 1);
    EXPECT_EQ(Out(), wp + "F\r\n");
    EXPECT_EQ(FileText(C("report.txt")), "0053 0000 0000 0000\r\n");
    EXPECT_FALSE(std::filesystem::exists(C("RO/NEW.TXT")));
    EXPECT_EQ(FileText(C("RO/OLD.TXT")), "old");
}

// A batch file's PAUSE takes Ctrl+Break as it takes Ctrl+C.
TEST_F(ChildTest, ABatchFileAsksWhetherToEndAtCtrlBreak) {
    File(C("P.BAT"), "@ECHO OFF\r\nPAUSE\r\nECHO after\r\n");
    for (const char* keys : {"Ctrl+C y", "Ctrl+Break y"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(RunKeys("P", keys), 0);
        EXPECT_EQ(Out(),
                  "Press any key to continue . . .^C\r\n\r\nTerminate batch job (Y/N)?Y\r\n");
    }
}

} // namespace

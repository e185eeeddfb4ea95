// Real DOS programs, built by the test suite with nasm and bcc, run on the
// palmtop as a user starts them: from the interpreter's command line.
#include "tests/platform/emu/run_fixture.h"

#include "platform/machine/text_mode.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* line;
    const char* out;
    int status;
};

} // namespace

class RunTest : public DosRunTest {};

TEST_F(RunTest, ProgramsGetTheirTailAndArgumentsAndGiveTheErrorlevel) {
    std::filesystem::create_directories(C("data"));
    const Case cases[] = {
        // The tail as typed, from the blank after the name; the FCBs parsed
        // from the first two words.
        {"TAIL  a:one.txt  *.c rest", "[  a:one.txt  *.c rest] A:ONE     TXT @:????????C  \r\n",
         42},
        {"TAIL", "[] @:            @:           \r\n", 42},
        // bcc's C library: arguments, a file in a subfolder, the exit code.
        {"ARGS 7 two three", "3 args: <7> <two> <three>\r\nread back: written by bcc\r\n", 7},
        {"args", "0 args:\r\nread back: written by bcc\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.status);
        EXPECT_EQ(Out(), c.out);
    }
    EXPECT_FALSE(std::filesystem::exists(C("data/note.txt")));
    // The exit code is the ERRORLEVEL a batch file tests.
    File(C("T.BAT"), "@echo off\r\nargs 5\r\nif errorlevel 6 echo six\r\n"
                     "if errorlevel 5 echo five\r\n");
    EXPECT_EQ(Run("T"), 5);
    EXPECT_EQ(Out(), "1 args: <5>\r\nread back: written by bcc\r\nfive\r\n");
}

TEST_F(RunTest, FilesAndFoldersThroughDos) {
    EXPECT_EQ(Run("FILES"), 0);
    // Read back from the seek, the folder listed as DIR lists it, the
    // current folder seen inside it.
    EXPECT_EQ(Out(), "world\r\n. .. B.TXT C.DAT \r\nSUB\r\n");
    EXPECT_TRUE(std::filesystem::exists(C("sub/c.dat")) || std::filesystem::exists(C("SUB/C.DAT")));
    EXPECT_EQ(Err(), "");
}

TEST_F(RunTest, TheEnvironmentEndsWithTheProgramsOwnPath) {
    std::filesystem::create_directories(C("BIN"));
    std::filesystem::rename(C("ENV.COM"), C("BIN/SHOWENV.COM"));
    File(C("E.BAT"), "@set greeting=hi there\r\n@showenv\r\n");
    EXPECT_EQ(Run("E"), 0);
    EXPECT_EQ(Out(), "COMSPEC=C:\\BIN\\COMMAND.COM\r\nPATH=C:\\BIN\r\nPROMPT=$P$G\r\n"
                     "GREETING=hi there\r\n=C:\\BIN\\SHOWENV.COM\r\n");
}

TEST_F(RunTest, MemoryBlocksGrowShrinkAndFree) {
    EXPECT_EQ(Run("MEM"), 0);
    EXPECT_EQ(Out(), "ok ok ok ok ok 0008 ok 0009 \r\n");
}

TEST_F(RunTest, AnExeIsRelocatedWhereItIsLoaded) {
    EXPECT_EQ(Run("RELOC"), 9);
    EXPECT_EQ(Out(), "relocated data\r\nfar pointer too\r\n");
}

// A program with a newer header behind its MZ stub runs the stub, as DOS
// does: push cs; pop ds; mov dx,0Eh; mov ah,9; int 21h; mov ax,4C01h; int 21h.
TEST_F(RunTest, ANewerExecutableRunsItsStub) {
    std::string file(64, '\0');
    const uint16_t header[] = {0x5A4D, 0xA0 % 512, 1, 0, 4, 0, 0xFFFF, 0, 0xB8, 0, 0, 0, 0x40};
    std::memcpy(file.data(), header, sizeof header);
    const uint32_t newer = 0x80;
    std::memcpy(&file[0x3C], &newer, sizeof newer);
    file += std::string("\x0E\x1F\xBA\x0E\x00\xB4\x09\xCD\x21\xB8\x01\x4C\xCD\x21", 14);
    file += "only the stub runs\r\n$";
    file.resize(0x80, '\0');
    file += std::string("PE\0\0", 4) + std::string(28, '\x5A');
    File(C("NEWER.EXE"), file);
    EXPECT_EQ(Run("NEWER"), 1);
    EXPECT_EQ(Out(), "only the stub runs\r\n");
}

TEST_F(RunTest, Int15TellsWhichPalmtopItIs) {
    const Case cases[] = {
        {"--model 200", "HP 200LX\r\n", 0},
        {"--model 100", "HP 100LX\r\n", 0},
        {"--model 95", "HP 95LX\r\n", 0},
        {"--model none", "no palmtop\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run("IDENT", c.line), c.status);
        EXPECT_EQ(Out(), c.out);
    }
}

// What a program writes into screen memory is on the machine's screen (and
// so in shots), in the cells the mode's rows and columns give; it is not
// program output.
TEST_F(RunTest, ScreenMemoryIsTheMachinesScreen) {
    EXPECT_EQ(Run("SCREEN", "--shot=" + base_ + "/shot.png"), 0);
    EXPECT_EQ(Out(), "through DOS\r\n");
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    std::string row;
    for (int col = 10; col < 16; ++col) {
        row += static_cast<char>(img->text.cells[2][col] & 0xFF);
        EXPECT_EQ(img->text.cells[2][col] >> 8, 0x70) << col;
    }
    EXPECT_EQ(row, "DIRECT");
    machine::CloseFile(img);
    // In the shot: the six cells of 8 x 8 pixels at row 2, column 10 have
    // ink, the row beside them none.
    const std::string shot = base_ + "/shot.png";
    EXPECT_GT(Ink(shot, 80, 16, 127, 23), 6 * 8);
    EXPECT_EQ(Ink(shot, 128, 16, 639, 23), 0);
}

// Rows are as many cells apart as the zoom gives columns: the same cell
// of the machine's screen in 80, 40 and 64 columns.
TEST_F(RunTest, ScreenMemoryRowsFollowTheZoom) {
    const uint8_t zooms[] = {0x03, 0x82, 0x80, 0x84};
    for (uint8_t zoom : zooms) {
        SCOPED_TRACE(static_cast<int>(zoom));
        // mov ax,D0xxh; int 10h; int 20h: the zoom as spark sets it.
        const char zoom_com[] = {'\xB8', static_cast<char>(zoom), '\xD0', '\xCD', '\x10', '\xCD',
                                 '\x20'};
        File(C("ZOOM.COM"), std::string(zoom_com, sizeof zoom_com));
        File(C("Z.BAT"), "@zoom\r\n@screen\r\n");
        EXPECT_EQ(Run("Z"), 0);
        machine::Image* img = Machine();
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->text.cells[2][10] & 0xFF, 'D');
        EXPECT_EQ(img->text.cells[2][15], 0x7000 | 'T');
        machine::CloseFile(img);
    }
}

// Console output is on the screen at once, after what the interpreter
// wrote before the program, so the cursor a program reads is where its
// text ended.
TEST_F(RunTest, TheCursorIsWhereTheOutputEnded) {
    File(C("T.BAT"), "@echo first\r\n@cursor\r\n");
    EXPECT_EQ(Run("T"), 0);
    EXPECT_EQ(Out(), "first\r\nabc0103\r\n");
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->text.cells[0][0] & 0xFF, 'f');
    EXPECT_EQ(img->text.cells[1][0] & 0xFF, 'a');
    machine::CloseFile(img);
}

TEST_F(RunTest, ServicesAnswerAsDosDoes) {
    EXPECT_EQ(Run("SERVICES", "--clock=2026-12-23T09:30:00"), 0);
    EXPECT_EQ(Out(),
              // DOS 5.00 on C:, the fixed clock through DOS and the BIOS; 638
              // KiB, a serial port and a colour display.
              " ver=0005 drv=0002 year=07EA md=0C17 hm=091E rtcy=2026 rtcd=1223 rtct=0930"
              // 34,200 seconds of 54.925 ms ticks; the serial port on the wire.
              " tickh=0009 tickl=8046 reg51=0020\r\n"
              " mem=027E equ=0220\r\n"
              // The console and PRN are devices; a new file, then "file exists"
              // (80) twice; a duplicate handle shares the position; a write of 0
              // bytes cut the file at 2.
              " out=80D3 prn=8084 new=0005 again=0050 ext=0050 dup=0006 pos=0004 end=0002\r\n"
              // Opened (1), the true name, B: is no drive (FFh), the switch
              // character, booted from C:, no match (18) and no file (2).
              " xopen=0001C:\\NEW.TXT  parse=00FF fcbdrv=0002 switch=002F boot=0003"
              " nomatch=0012 nofile=0002\r\n");
}

TEST_F(RunTest, BiosTextServicesWriteTheMachinesScreen) {
    EXPECT_EQ(Run("VIDEO"), 0);
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    struct Cell {
        int row, col;
        uint16_t cell;
    } cells[] = {
        {20, 70, 0x1E20}, // cleared in the colours given
        {1, 5, 0x4F58},   {1, 7, 0x4F58},  {1, 8, 0x1E79}, {1, 9, 0x1E79},
        {1, 10, 0x1E20},  {3, 0, 0x1E41},  {3, 1, 0x1E42}, // teletype keeps the attribute
        {5, 2, 0x2F68},   {5, 3, 0x2F69},                  // write string
        {10, 0, 0x1E20},  {11, 0, 0x1E51},                 // scrolled down one row
    };
    for (const Cell& c : cells)
        EXPECT_EQ(img->text.cells[c.row][c.col], c.cell) << c.row << "," << c.col;
    machine::CloseFile(img);
}

TEST_F(RunTest, AMissingFunctionIsNotedOnceAndTheProgramGoesOn) {
    EXPECT_EQ(Run("UNKNOWN"), 0);
    EXPECT_EQ(Out(), "still running\r\n");
    const std::string err = Err();
    const char* notes[] = {"int 21h function 77h", "int 21h function 71h", "int 2Fh AX=1600h",
                           "int 33h AX=0000h"};
    for (const char* note : notes) {
        SCOPED_TRACE(note);
        const size_t at = err.find(note);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(note, at + 1), std::string::npos) << "noted twice";
    }
    EXPECT_NE(err.find("C:\\UNKNOWN.COM"), std::string::npos);
}

TEST_F(RunTest, AFaultEndsTheProgramWithErrorlevel255) {
    File(C("TSR.COM"),
         std::string("\xB4\x31\xBA\x10\x00\xCD\x21", 7)); // mov ah,31h; mov dx,10h; int 21h
    File(C("TSR27.COM"), "\xBA\x10\x01\xCD\x27");         // mov dx,110h; int 27h
    // mov ax,2560h; xor dx,dx; mov cx,0A000h; mov ds,cx; int 21h; int 60h
    File(C("FARVEC.COM"),
         std::string("\xB8\x60\x25\x31\xD2\xB9\x00\xA0\x8E\xD9\xCD\x21\xCD\x60", 14));
    const Case cases[] = {
        {"BADOP", "Invalid opcode at ", 255},
        {"NULLVEC", "INT 60h through the vector 0000:0000", 255},
        {"FARVEC", "INT 60h through a vector outside memory (A000:0000)", 255},
        {"JUMPOUT", "Jump out of the program's memory, to A0000h", 255},
        {"TSR", "Terminate and stay resident is not possible here", 255},
        {"TSR27", "Terminate and stay resident is not possible here", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.status);
        EXPECT_NE(Console().find(c.out), std::string::npos) << Console();
        EXPECT_EQ(Out().find("after"), std::string::npos);
    }
    // The interpreter goes on after it.
    File(C("F.BAT"), "@badop\r\n@echo next\r\n");
    EXPECT_EQ(Run("F"), 255);
    EXPECT_NE(Out().find("next"), std::string::npos);
}

// A divide error reaches the program's own int 0 handler; without one,
// DOS's prints "Divide overflow" and ends the program as Ctrl+C would.
// AAM 0 and the IDIVs of the most negative dividend are divide errors too,
// never a crash of the emulator. INTO's int 4 is the BIOS's IRET unless
// hooked.
TEST_F(RunTest, DivideErrorsGoToInt0OrEndTheProgram) {
    const char* const ended = "before \r\nDivide overflow\r\n";
    const Case cases[] = {
        {"DIVIDE z", ended, 0}, {"DIVIDE q", ended, 0},          {"DIVIDE a", ended, 0},
        {"DIVIDE w", ended, 0}, {"DIVIDE m", ended, 0},          {"DIVIDE d", ended, 0},
        {"DIVIDE p", ended, 0}, {"DIVIDE o", "before after", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.status);
        EXPECT_EQ(Out(), c.out);
        EXPECT_EQ(Err(), "");
    }
    for (const char* hooked : {"DIVIDE Z", "DIVIDE Q", "DIVIDE A", "DIVIDE W", "DIVIDE M",
                               "DIVIDE D", "DIVIDE P", "DIVIDE O"}) {
        SCOPED_TRACE(hooked);
        EXPECT_EQ(Run(hooked), 5);
        EXPECT_EQ(Out(), "before caught");
    }
    // A batch file goes on after it; the errorlevel is Ctrl+C's 0.
    File(C("D.BAT"), "@divide a\r\n@if errorlevel 1 echo one\r\n@echo next\r\n");
    EXPECT_EQ(Run("D"), 0);
    EXPECT_EQ(Out(), "before \r\nDivide overflow\r\nnext\r\n");
}

// 32-bit addresses whose last bytes pass FFFFFFFFh wrap at one megabyte.
TEST_F(RunTest, AddressesAtTheTopOfTheRangeWrap) {
    EXPECT_EQ(Run("WRAP"), 0);
    EXPECT_EQ(Out(), "survived");
}

TEST_F(RunTest, ADamagedProgramIsRefused) {
    auto mz = [](uint16_t last, uint16_t pages, uint16_t relocs, uint16_t header,
                 uint16_t reloc_at) {
        std::string h(64, '\0');
        const uint16_t words[] = {0x5A4D, last,  pages, relocs, header, 0,       0xFFFF,
                                  0,      0x100, 0,     0,      0,      reloc_at};
        std::memcpy(h.data(), words, sizeof words);
        return h;
    };
    std::string reloc_out = mz(64, 1, 1, 2, 28);
    const uint16_t far_reloc[] = {0x0000, 0xA000}; // past the top of memory
    std::memcpy(&reloc_out[28], far_reloc, sizeof far_reloc);
    struct Bad {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"SHORT.EXE", "MZ\x10", "Error in EXE file"},
        {"LONGER.EXE", mz(0, 40, 0, 2, 28), "Error in EXE file"},
        {"HEADER.EXE", mz(64, 1, 0, 9, 28), "Error in EXE file"},
        {"RELOCS.EXE", mz(64, 1, 8, 2, 60), "Error in EXE file"},
        {"FAR.EXE", reloc_out, "Error in EXE file"},
        {"BIG.COM", std::string(65281, '\x90'), "Program too big to fit in memory"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        File(C(c.name), c.bytes);
        EXPECT_EQ(Run(c.name), 11);
        EXPECT_NE(Console().find(c.message), std::string::npos) << Console();
    }
    // The largest .COM there is still runs: NOPs up to a RET to PSP:0000,
    // before the last word, where the stack starts.
    std::string biggest(65280, '\x90');
    biggest[biggest.size() - 3] = '\xC3';
    File(C("BIGGEST.COM"), biggest);
    EXPECT_EQ(Run("BIGGEST"), 0);
}

// Vectors a program sets are its own: the next program, and the machine's
// table, see the palmtop's own ones.
TEST_F(RunTest, VectorsAProgramHooksEndWithIt) {
    EXPECT_EQ(Run("HOOK"), 0); // makes the image
    machine::Image* img = Machine();
    ASSERT_NE(img, nullptr);
    uint8_t before[0x400];
    std::memcpy(before, img->low, sizeof before);
    machine::CloseFile(img);
    File(C("H.BAT"), "@hook\r\n@hook\r\n");
    EXPECT_EQ(Run("H"), 0);
    EXPECT_EQ(Out(), "0002\r\n0002\r\n");
    img = Machine();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(std::memcmp(before, img->low, sizeof before), 0);
    machine::CloseFile(img);
}

TEST_F(RunTest, KeysReachAProgramThatPollsAndOneThatReadsALine) {
    EXPECT_EQ(RunKeys("KEYS", "x \"hello\" Backspace Enter"), 0);
    // The line as typed and edited: the echo is on the console.
    EXPECT_EQ(Out(), "key x\r\nhello\b \b\r\n[hell]\r\n");
}

// A program that hooks the timer gets its ticks (and one that waits by the
// BIOS's count sees it move, a fixed clock or not); one that hooks int 23h has
// it called for Ctrl+C, and DOS goes on as the handler returns; without a
// handler Ctrl+C ends the program.
TEST_F(RunTest, HookedTimerAndBreakVectorsAreCalledAsDosCallsThem) {
    EXPECT_EQ(Run("TICKS"), 0);
    EXPECT_EQ(Out(), "0003\r\n");
    EXPECT_EQ(Run("WAIT", "--clock=2026-12-23T09:30:00"), 5); // the BIOS's count moves too
    // With a fixed clock the ticks follow the program's own instructions at
    // the palmtop's pace: 655,000 of them are 0.66 s, a dozen ticks less
    // the one due after the last look at the clock, on any host.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Run("TICKS B", "--clock=2026-12-23T09:30:00"), 0);
        EXPECT_EQ(Out(), "000B\r\n");
    }
    // mov ah,8; int 21h; mov ah,2; mov dl,'!'; int 21h; int 20h
    File(C("PLAIN.COM"), "\xB4\x08\xCD\x21\xB4\x02\xB2!\xCD\x21\xCD\x20");
    const Case cases[] = {
        {"CTRLC", "^C\r\n0001 key x\r\n", 0}, // IRET: the key is read again
        {"CTRLC r", "^C\r\n", 0},             // RETF with the carry: ended
        {"PLAIN", "^C\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RunKeys(c.line, "Ctrl+C x"), c.status);
        EXPECT_EQ(Out(), c.out);
    }
}

// Standard input is the keyboard, a line at a time with its echo, or the
// file it was redirected to; standard output the console or a file.
TEST_F(RunTest, StandardInputIsTheKeyboardOrARedirectedFile) {
    EXPECT_EQ(RunKeys("GREET", "\"bob\" Enter"), 0);
    EXPECT_EQ(Out(), "name? bob\r\nhi bob\r\n");
    File(C("IN.TXT"), "sam\r\n");
    EXPECT_EQ(Run("GREET < IN.TXT"), 0);
    EXPECT_EQ(Out(), "name? hi sam\r\n");
    // Standard output redirected goes to the file, not the console.
    EXPECT_EQ(Run("GREET < IN.TXT > OUT.TXT"), 0);
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(FileText(C("out.txt")), "name? hi sam\r\n");
    // A device with nothing attached gives end of file at once, not the keyboard.
    for (const char* line : {"GREET < NUL", "GREET<COM1.TXT"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Run(line), 1);
        EXPECT_EQ(Out(), "name? ");
    }
    // CON is the keyboard.
    EXPECT_EQ(RunKeys("GREET < CON", "\"eve\" Enter"), 0);
    EXPECT_EQ(Out(), "name? eve\r\nhi eve\r\n");
}

TEST_F(RunTest, TraceNamesEveryInterruptCall) {
    EXPECT_EQ(Run("IDENT", "--trace-dos=" + base_ + "/trace"), 0);
    const std::string trace = FileText(base_ + "/trace");
    EXPECT_NE(trace.find("C:\\IDENT.COM int 15h AX=4DD4"), std::string::npos) << trace;
    EXPECT_NE(trace.find("C:\\IDENT.COM int 21h AX=09"), std::string::npos) << trace;
    EXPECT_NE(trace.find("int 21h AX=4C00"), std::string::npos) << trace;
    // int 21h's calls name their function.
    EXPECT_NE(trace.find(" Write string\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find(" Terminate with return code\n"), std::string::npos) << trace;
}

// Typed in a host shell, outside any palmtop, palmtop-dos finds no drive to
// load from: DOS's message, its errorlevel, then the way to the palmtop. So
// does one linked whole that cannot load the emulator library: the
// palmtop-dos it gives its place to answers.
TEST_F(RunTest, FromAHostShellItNamesTheWayToThePalmtop) {
    std::vector<std::string> programs = {PALMTOP_DOS};
#ifdef PALMTOP_DOS_UNBOUND
    programs.push_back(PALMTOP_DOS_UNBOUND);
#endif
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const std::string command = "env -u PALMTOP_MACHINE " + program + " GAME.COM </dev/null >" +
                                    C("host.out") + " 2>" + C("host.err");
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 11);
        EXPECT_EQ(FileText(C("host.out")), "");
        const std::string name = program.substr(program.rfind('/') + 1);
        EXPECT_EQ(FileText(C("host.err")), program + ": File not found\n" + name +
                                               " runs inside the palmtop: start the palmtop "
                                               "with the command \"palmtop\"\n");
    }
}

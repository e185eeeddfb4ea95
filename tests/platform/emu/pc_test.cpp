// The PC that real DOS programs expect of the palmtop: the BIOS data
// area's video fields, the timer and its tick count, the keyboard's shift
// state and its polls, the four-colour CGA modes and the modes it lacks.
#include "tests/platform/emu/run_fixture.h"

namespace {

class PcTest : public DosRunTest {};

// After each mode, what a PC BIOS keeps of it (an IBM CGA BIOS, as DOSBox's
// CGA machine also shows): page 0's cursor (row 3, column 5), mode,
// equipment, columns, page size and offset, cursor shape, page, CRTC base, mode and
// palette registers, rows less one, character height; then 0Fh's AX and
// int 11h. Modes 0 and 1 choose the 40 x 25 zoom, 2 and 3 the 80 x 25 one.
TEST_F(PcTest, TheBiosDataAreaKeepsEachModesVideoFields) {
    struct ModeCase {
        char mode;
        const char* line;
    };
    const ModeCase cases[] = {
        {'0', "0305 0000 0220 0028 0800 0000 0607 0000 03D4 002C 0030 0018 0008 2800 0220"},
        {'1', "0305 0001 0220 0028 0800 0000 0607 0000 03D4 0028 0030 0018 0008 2801 0220"},
        {'2', "0305 0002 0220 0050 1000 0000 0607 0000 03D4 002D 0030 0018 0008 5002 0220"},
        {'3', "0305 0003 0220 0050 1000 0000 0607 0000 03D4 0029 0030 0018 0008 5003 0220"},
        {'4', "0305 0004 0220 0028 4000 0000 0607 0000 03D4 002A 0030 0018 0008 2804 0220"},
        {'5', "0305 0005 0220 0028 4000 0000 0607 0000 03D4 002E 0030 0018 0008 2805 0220"},
        {'6', "0305 0006 0220 0050 4000 0000 0607 0000 03D4 001E 003F 0018 0008 5006 0220"},
        {'7', "0305 0007 0230 0050 1000 0000 0607 0000 03B4 0029 0030 0018 0008 5007 0230"},
    };
    std::string line = "BDA", want;
    for (const ModeCase& c : cases) {
        line += std::string(" ") + c.mode;
        want += std::string(c.line) + "\r\n";
    }
    EXPECT_EQ(Run(line), 0) << Err();
    EXPECT_EQ(Out(), want);
    // The zooms of 18 and 16 lines are kept by the text modes, with their
    // rows and the taller characters of their fonts.
    EXPECT_EQ(Run("BDA Z 3"), 0) << Err();
    EXPECT_EQ(Out(),
              "0305 0003 0220 0040 1000 0000 0607 0000 03D4 0029 0030 0011 000B 4003 0220\r\n");
}

// The BIOS data area is the program's to write: a mode byte no BIOS sets
// (13h) and then the zoom service (int 10h AH=D0h) leave the fields the
// program wrote, and the program goes on.
TEST_F(PcTest, AModeByteTheProgramWroteIsNoFault) {
    // mov ax,40h; mov ds,ax; mov byte [49h],13h; mov ax,0D003h; int 10h;
    // push cs; pop ds; mov dx,011Dh; mov ah,9; int 21h; mov ax,4C00h; int 21h
    File(C("POKEMODE.COM"), std::string("\xB8\x40\x00\x8E\xD8\xC6\x06\x49\x00\x13"
                                        "\xB8\x03\xD0\xCD\x10\x0E\x1F\xBA\x1D\x01"
                                        "\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21",
                                        29) +
                                "survived$");
    EXPECT_EQ(Run("POKEMODE"), 0) << Err();
    EXPECT_EQ(Out(), "survived");
}

} // namespace

namespace {

// int 1Ah AH=00h and 0040:006C are one count, which moves on every 54.925
// ms of the palmtop's time: the host's, or under --clock the program's
// instructions, so the run gives the same count every time; past midnight
// it starts at 0 and the next read has AL set. Counter 0 of the timer
// moves between two latched reads.
TEST_F(PcTest, TheTickCountAndTheTimerCounterMoveOnTogether) {
    EXPECT_EQ(Run("CLOCK 03"), 0) << Err();
    EXPECT_EQ(Out().substr(0, 19), "0003 0001 0000 0001") << Out();
    for (int run = 0; run < 2; ++run) {
        // 09:30:00 is tick 622,662 (0009:8046).
        EXPECT_EQ(Run("CLOCK 05", "--clock=2026-12-23T09:30:00"), 0) << Err();
        EXPECT_EQ(Out(), "0005 0001 0000 0001 0009804B\r\n");
    }
    // 23:59:59 is tick 1,573,023; the day has 1,573,040 (1800B0h).
    EXPECT_EQ(Run("CLOCK 14", "--clock=2026-12-23T23:59:59"), 0) << Err();
    EXPECT_EQ(Out(), "0014 0001 0001 0001 00000003\r\n");
}

} // namespace

namespace {

// int 16h AH=02h and 12h give the Shift, Ctrl and Alt held with each key of
// a key script and the lock keys it switched: left Shift 02h, Ctrl 04h
// (left Ctrl in 12h's AH, 01h), Alt 08h (left Alt, 02h), Caps Lock 40h.
TEST_F(PcTest, TheShiftStateIsWhatTheKeyScriptHolds) {
    EXPECT_EQ(RunKeys("SHIFTS", "Shift+F1 Ctrl+F1 Alt+F1 a A CapsLock b Esc"), 0) << Err();
    EXPECT_EQ(Out(), "5400 0002 0002\r\n"
                     "5E00 0004 0104\r\n"
                     "6800 0008 0208\r\n"
                     "1E61 0000 0000\r\n"
                     "1E41 0002 0002\r\n"
                     "3062 0040 0040\r\n"
                     "011B 0040 0040\r\n");
}

// A program that looks at the keyboard once per 50,000 instructions gets
// every key of its script; under --clock each at the same tick every run.
TEST_F(PcTest, AProgramPollingOncePerFrameGetsEveryKey) {
    auto keys = [](const std::string& out) {
        std::string typed;
        for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1)
            typed += out[at];
        return typed;
    };
    EXPECT_EQ(RunKeys("POLL", "\"hello\" Esc"), 0) << Err();
    EXPECT_EQ(keys(Out()), "hello");
    std::string first;
    for (int run = 0; run < 2; ++run) {
        File(base_ + "/keys", "\"hello\" Esc");
        EXPECT_EQ(Run("POLL", "--keys=" + base_ + "/keys --clock=2026-12-23T09:30:00"), 0);
        EXPECT_EQ(keys(Out()), "hello");
        if (run == 0) first = Out();
        EXPECT_EQ(Out(), first);
    }
}

// Mode 4's colours 0 to 3 are the display's four greys from the light
// background to the darkest ink, whatever the palette register says; each
// of the 320 pixels is two of the display's 640.
TEST_F(PcTest, ModeFourShowsItsFourColoursAsGreys) {
    const std::string shot = base_ + "/cga4.png";
    ASSERT_EQ(Run("CGA4", "--shot=" + shot), 0) << Err();
    const GreyPng png = ReadGreyPng(shot);
    ASSERT_EQ(png.height, 200);
    const int want[4] = {255, 170, 85, 0};
    for (int band = 0; band < 4; ++band)
        for (int y = band * 50 + (band == 0 ? 1 : 0); y < band * 50 + 50; ++y)
            for (int x = 0; x < 640; ++x)
                ASSERT_NEAR(png.At(x, y), want[band], 2) << "(" << x << "," << y << ")";
    // Pixel 1 of row 0 is the display's pixels 2 and 3.
    for (const auto& [x, grey] : {std::pair{1, 255}, {2, 0}, {3, 0}, {4, 255}})
        EXPECT_NEAR(png.At(x, 0), grey, 2) << x;
}

// Mode 13h (VGA) ends the program at its call with one line naming it and
// what the palmtop shows, errorlevel 255 and a note; asked first, the BIOS
// says no VGA (1Ah leaves AL) and no EGA (12h leaves BL), as a CGA's does.
TEST_F(PcTest, AModeThePalmtopLacksEndsTheProgramWithItsName) {
    EXPECT_EQ(Run("VGA"), 255);
    EXPECT_EQ(Out(), "0000 0010\r\nC:\\VGA.COM needs video mode 13h (VGA 320x200); the palmtop "
                     "shows CGA modes 0-6\r\n");
    EXPECT_NE(Err().find("C:\\VGA.COM needs video mode 13h"), std::string::npos) << Err();
}

} // namespace

namespace {

// A debugger's road: 4B01h, the child current until 50h takes the
// debugger's PSP back, its SP in the block with its starting AX on top;
// then single steps with the trap flag through the child's five
// instructions, int 1 after each; its end comes to the int 22h address the
// debugger put in its PSP, and 4Dh gives its code.
TEST_F(PcTest, ADebuggerLoadsAChildAndStepsThroughIt) {
    EXPECT_EQ(Run("TRACER"), 0) << Err();
    EXPECT_EQ(Out(), "0001 FFFC 0000 0001 0005 0007\r\n");
}

} // namespace

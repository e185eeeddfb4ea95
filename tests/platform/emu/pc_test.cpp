// The PC that real DOS programs expect of the palmtop: the BIOS data
// area's video fields, the timer and its tick count, the keyboard's shift
// state and its polls, the four-colour CGA modes and the modes it lacks.
#include "tests/platform/emu/run_fixture.h"

#include <png.h>

#include <sstream>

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

/*
 * Checks how a program starts and ends on simulated palmtops. Each case takes a machine, runs the
 * start, end or presence calls on it, and reads the outcome from BIOS memory, the toolkit's
 * globals and the graphics state. A case that needs another configuration boots it before mounting
 * drive C:. Environment variables belong to the whole process, so they are set before PalInit and
 * unset again for later cases.
 */
#include "toolkit/misc/palinit.h"

#include "toolkit/lograph/lograph.h"

#include "platform/machine/pc.h"
#include "tests/toolkit/fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using machine::Model;

// SetUp is inherited and only boots the machine, so each case chooses its own PalInit argument and
// starts in text mode.
class PalInitTest : public ToolkitTest {
  protected:
    // The BIOS keeps the current video mode in the byte at 0040:0049; 03h is 80-column text and
    // 06h is 640 x 200 graphics.
    uint8_t VideoMode() { return pc::PeekB(0x40, 0x49); }
    // A file that cannot be opened reads as an empty string, so absence has to be tested with
    // exists().
    std::string ReadHost(const std::string& path) {
        std::ifstream in(HostC(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(PalInitTest, WhichHpTellsTheModel) {
    struct Case {
        Model model;
        int expected;
    };
    for (const Case& c : {Case{Model::Hp200, 200}, Case{Model::Hp100, 100}, Case{Model::Hp95, 95},
                          Case{Model::None, 0}}) {
        SCOPED_TRACE(c.expected);
        Boot({c.model, true, true});
        EXPECT_EQ(WhichHp(), c.expected);
    }
}

TEST_F(PalInitTest, PresenceTestsFollowTheMachine) {
    EXPECT_EQ(Check5f(), 1);
    EXPECT_EQ(CheckSysMgr(), 1);
    Boot({Model::Hp200, false, false});
    EXPECT_EQ(Check5f(), 0);
    EXPECT_EQ(CheckSysMgr(), 0);
}

TEST_F(PalInitTest, SystemManagerNeedsBothVectors) {
    // Point one vector at an IRET, then null it: either way it is missing.
    const uint16_t off7f = pc::PeekW(0, 0x7F * 4), seg7f = pc::PeekW(0, 0x7F * 4 + 2);
    const uint16_t seg = 0xF000, iret_off = 0xFF00;
    // The vector must really lead to an IRET, or the next check would not cover a handler that
    // does nothing.
    ASSERT_EQ(pc::PeekB(seg, iret_off), 0xCF);
    // Vector 7Fh lies at 0x7F * 4 = 0x1FC, with the offset word first and the segment word at
    // 0x1FE.
    pc::PokeW(0, 0x7F * 4, iret_off);
    pc::PokeW(0, 0x7F * 4 + 2, seg);
    EXPECT_EQ(CheckSysMgr(), 0);
    pc::PokeW(0, 0x7F * 4, 0);
    pc::PokeW(0, 0x7F * 4 + 2, 0);
    EXPECT_EQ(CheckSysMgr(), 0);
    // With 7Fh restored and the check passing again, the last failure can only come from vector
    // 7Eh.
    pc::PokeW(0, 0x7F * 4, off7f);
    pc::PokeW(0, 0x7F * 4 + 2, seg7f);
    EXPECT_EQ(CheckSysMgr(), 1);
    pc::PokeW(0, 0x7E * 4, 0);
    pc::PokeW(0, 0x7E * 4 + 2, 0);
    EXPECT_EQ(CheckSysMgr(), 0);
}

TEST_F(PalInitTest, GraphicsStartSetsModeAndFirstState) {
    // Without this variable CgaGraph would stay 0 in any case, and the check below would prove
    // nothing.
    setenv("PALMTOP_DOS_CGAGRAPH", "C:\\BIN\\CGA.COM", 1);
    ASSERT_EQ(PalInit(1), 1);
    unsetenv("PALMTOP_DOS_CGAGRAPH");
    EXPECT_EQ(VideoMode(), 0x06);
    EXPECT_EQ(Palmtop, 200);
    EXPECT_EQ(CgaGraph, 0); // the services answered: no graphics program
    EXPECT_EQ(PalState.sh_color, 1);
    EXPECT_EQ(PalState.sh_rule, 0);
    EXPECT_EQ(PalState.sh_Ltype, 0xFFFF);
    EXPECT_EQ(PalState.sh_font, 0x0A0B);
    EXPECT_EQ(PalState.sh_xpos, 0);
    EXPECT_EQ(PalState.sh_ypos, 0);
    EXPECT_EQ(Services().font, 0x0A0B);
    PalDeInit(1);
    EXPECT_EQ(VideoMode(), 0x03);
    PalDeInit(0);
    EXPECT_EQ(VideoMode(), 0x03);
}

TEST_F(PalInitTest, TextStartSetsTheStateWithoutGraphics) {
    Boot({Model::Hp200, false, true});
    setenv("PALMTOP_DOS_CGAGRAPH", "C:\\BIN\\CGA.COM", 1);
    EXPECT_EQ(PalInit(0), 1);
    unsetenv("PALMTOP_DOS_CGAGRAPH");
    EXPECT_EQ(CgaGraph, 0);
    EXPECT_EQ(PalState.sh_font, 0x0A0B);
    EXPECT_EQ(PalState.sh_Ltype, 0xFFFF);
    EXPECT_EQ(PalState.sh_color, 1);
    EXPECT_EQ(VideoMode(), 0x03);
}

TEST_F(PalInitTest, MissingGraphicsFailsAndTriesTheGraphicsProgram) {
    Boot({Model::Hp200, false, true});
    unsetenv("PALMTOP_DOS_CGAGRAPH");
    EXPECT_EQ(PalInit(1), 0);
    EXPECT_EQ(CgaGraph, 0);
    // A program that cannot be started still counts as run.
    setenv("PALMTOP_DOS_CGAGRAPH", "C:\\NO\\SUCH.COM", 1);
    EXPECT_EQ(PalInit(1), 0);
    unsetenv("PALMTOP_DOS_CGAGRAPH");
    EXPECT_EQ(CgaGraph, 1);
    EXPECT_EQ(VideoMode(), 0x03);
}

TEST_F(PalInitTest, GraphicsProgramRunsAtStartAndAgainAtTheEnd) {
    Boot({Model::Hp200, false, true});
    MountC();
    // Each run appends one line with its argument count, so the log shows how often the program
    // ran.
    MakeFile("BIN/CGA.COM", "#!/bin/sh\necho \"args $#\" >> cga.log\n");
    std::filesystem::permissions(HostC("BIN/CGA.COM"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    setenv("PALMTOP_HOST_PROGRAMS", HostC("BIN").c_str(), 1);
    setenv("PALMTOP_DOS_CGAGRAPH", "C:\\BIN\\CGA.COM", 1);
    EXPECT_EQ(PalInit(1), 0); // the program ran, the services are still missing
    EXPECT_EQ(CgaGraph, 1);
    EXPECT_EQ(ReadHost("cga.log"), "args 0\n");
    PalDeInit(1);
    EXPECT_EQ(ReadHost("cga.log"), "args 0\nargs 0\n");
    // Where the services answer, the variable is never looked at.
    Boot({Model::Hp200, true, true});
    // The new host folder holds no log from the first half, so a cga.log found there would mean a
    // fresh run.
    MountC();
    EXPECT_EQ(PalInit(1), 1);
    PalDeInit(1);
    unsetenv("PALMTOP_DOS_CGAGRAPH");
    unsetenv("PALMTOP_HOST_PROGRAMS");
    EXPECT_EQ(CgaGraph, 0);
    EXPECT_FALSE(std::filesystem::exists(HostC("cga.log")));
}

TEST_F(PalInitTest, CallIntFillsTheRecordOrALocalOne) {
    pc::Regs r;
    r.si = 0x1234;
    CallInt(0x15, 0x4DD4, 0, 0, 0, &r);
    EXPECT_EQ(r.bx, 0x4850);
    EXPECT_EQ(r.cx, 0x0102);
    EXPECT_EQ(r.si, 0x1234); // not prepared, not changed
    CallInt(0x5F, 0x0900, 0, 0, 0, nullptr);
    EXPECT_EQ(Services().color, 0);
}

TEST_F(PalInitTest, FatalExitReturnsToTextModeAndReports) {
    // Graphics mode must be on first, or the final check for mode 03h would pass without FatalExit
    // doing anything.
    Init();
    EXPECT_EXIT(FatalExit("Error creating batch file", 1), testing::ExitedWithCode(1),
                "^Fatal error: Error creating batch file\n$");
    // The child shared this machine: it left text mode.
    EXPECT_EQ(VideoMode(), 0x03);
}

} // namespace

/*
 * Checks the drawing layer from three sides: the PalState record, the state the graphics services
 * hold, and the pixels on the plane. A setter has to reach both the record and the services, while
 * some drawing calls move the services on and leave the record behind. RestoreState closes that
 * gap by sending a record to the services and keeping it as PalState. Rectangles are given by
 * their corners, both included, which is where the pixel counts come from.
 */
#include "toolkit/lograph/lograph.h"

#include "toolkit/higraph/higraph.h"
#include "toolkit/mem/mem.h"

#include "platform/machine/pc.h"
#include "tests/toolkit/fixture.h"

#include <cstring>

namespace {

class LographTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
};

TEST_F(LographTest, SettersRecordAndReachTheServices) {
    SetPos(-5, 17);
    SetColor(0);
    SetRule(2);
    SetLineType(0xAAAA);
    const uint8_t mask[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetMask(mask);
    SelectFont(FONT_LARGE);
    EXPECT_EQ(PalState.sh_xpos, -5);
    EXPECT_EQ(PalState.sh_ypos, 17);
    EXPECT_EQ(PalState.sh_color, 0);
    EXPECT_EQ(PalState.sh_rule, 2);
    EXPECT_EQ(PalState.sh_Ltype, 0xAAAA);
    EXPECT_EQ(std::memcmp(PalState.sh_mask, mask, 8), 0);
    EXPECT_EQ(PalState.sh_font, FONT_LARGE);
    const gfx::State& s = Services();
    EXPECT_EQ(s.x, -5);
    EXPECT_EQ(s.y, 17);
    EXPECT_EQ(s.color, 0);
    EXPECT_EQ(s.rule, 2);
    EXPECT_EQ(s.line_type, 0xAAAA);
    EXPECT_EQ(std::memcmp(s.mask, mask, 8), 0);
    EXPECT_EQ(s.font, FONT_LARGE);
}

TEST_F(LographTest, RestoreStateAppliesAndRecordsARecord) {
    SAVEDSTATE saved;
    SetPos(10, 20);
    SelectFont(FONT_SMALL);
    SetRule(3);
    SaveState(&saved);
    SetPos(0, 0);
    SelectFont(FONT_LARGE);
    SetRule(0);
    RestoreState(&saved);
    EXPECT_EQ(std::memcmp(&PalState, &saved, sizeof saved), 0);
    EXPECT_EQ(Services().x, 10);
    EXPECT_EQ(Services().font, FONT_SMALL);
    EXPECT_EQ(Services().rule, 3);
    // A record whose mask is all zero sends that mask: a pattern fill draws nothing.
    EXPECT_EQ(saved.sh_mask[0], 0);
    Rectangle(0, 20, 639, 40, FS_PATTERN);
    EXPECT_EQ(Count(0, 20, 639, 40), 0);
}

TEST_F(LographTest, RectangleLeavesTheRecordAtItsFirstCorner) {
    Rectangle(10, 20, 30, 40, FS_OUTLINE);
    EXPECT_EQ(PalState.sh_xpos, 10);
    EXPECT_EQ(PalState.sh_ypos, 20);
    // The outline moves the services' pen away but not the recorded position. That is why passing
    // PalState to RestoreState as its own source has an effect: it brings the pen back to 10, 20.
    EXPECT_NE(Services().x, 10); // the services' pen moved on
    RestoreState(&PalState);
    EXPECT_EQ(Services().x, 10);
    EXPECT_EQ(Services().y, 20);
}

TEST_F(LographTest, BlockOperationsLeaveRuleZeroColourOne) {
    Scatter();
    const gfx::Plane before = Plane();
    SetRule(2);
    SetColor(0);
    // The first inversion starts from rule 2 and colour 0, the second from the rule 0 and colour 1
    // the first one left. The screen comes back only if neither setting influences the inversion.
    RevBlock(13, 17, 211, 123);
    EXPECT_EQ(PalState.sh_rule, 0);
    EXPECT_EQ(PalState.sh_color, 1);
    RevBlock(13, 17, 211, 123);
    EXPECT_TRUE(SameScreen(before));
    SetRule(3);
    ClrBlock(5, 5, 60, 60, 0);
    EXPECT_EQ(Count(5, 5, 60, 60), 0);
    EXPECT_EQ(PalState.sh_rule, 0);
    EXPECT_EQ(PalState.sh_color, 1);
    EXPECT_EQ(Services().color, 1);
    ClrBlock(5, 5, 60, 60, 1);
    // Both corners belong to the block, so a side is 60 - 5 + 1 = 56 pixels.
    EXPECT_EQ(Count(5, 5, 60, 60), 56 * 56);
}

TEST_F(LographTest, OnlyTheOutermostBracketSendsTheStateAgain) {
    BeginCompound();
    SetLineType(0x00FF);
    // Something changes the services' line type behind the record.
    pc::Regs r;
    r.ax = 0x0B00;
    r.cx = 0x1234;
    pc::Int86(0x5F, r);
    // ClrBlock opens and closes a bracket of its own inside the outer one. The depth is back at 1
    // afterwards, and the line type set behind the record is still in force.
    ClrBlock(0, 0, 9, 9, 1);
    EXPECT_EQ(PalStateSaved, 1);
    EXPECT_EQ(Services().line_type, 0x1234); // the nested end sent nothing
    EndCompound();
    EXPECT_EQ(PalStateSaved, 0);
    EXPECT_EQ(Services().line_type, 0x00FF);
}

TEST_F(LographTest, ClipSurvivesRestoreStateUntilReset) {
    // The clip is 10 by 10 pixels, so a fill of the whole screen sets 100. RestoreState does not
    // widen it; another SetClip has to.
    SetClip(100, 100, 109, 109);
    RestoreState(&PalState);
    ClrBlock(0, 0, 639, 199, 1);
    EXPECT_EQ(Count(0, 0, 639, 199), 100);
    SetClip(0, 0, 639, 199);
    ClrBlock(0, 0, 639, 199, 1);
    EXPECT_EQ(Count(0, 0, 639, 199), 640 * 200);
}

TEST_F(LographTest, TextGoesWhereAsked) {
    WriteText(100, 50, "");
    EXPECT_EQ(Count(0, 0, 639, 199), 0);
    SelectFont(FONT_NORMAL);
    WriteText(100, 50, "\xDB\xDB"); // two full cells
    // Two cells of 10 by 11 pixels start with their upper left corner at 100, 50. The second
    // count, over the whole screen, gives the same 220 and so rules out stray pixels.
    EXPECT_EQ(Count(100, 50, 119, 60), 20 * 11);
    EXPECT_EQ(Count(0, 0, 639, 199), 20 * 11);
}

TEST_F(LographTest, ModeSwitchesNeedTheServices) {
    Boot({machine::Model::Hp200, false, true});
    Scatter();
    const gfx::Plane before = Plane();
    // The mode byte gets a value that neither mode switch leaves there (0x06 for graphics, 0x03
    // for text), so a switch that wrote it despite the missing services would show.
    pc::PokeB(0x40, 0x49, 0x07);
    EXPECT_EQ(GraphMode(), 0);
    EXPECT_EQ(TextMode(), 0);
    EXPECT_EQ(pc::PeekB(0x40, 0x49), 0x07);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(LographTest, GetImgOfTheKeyBarIs778BytesAndPutsBack) {
    Scatter();
    const gfx::Plane before = Plane();
    // The block is exactly 778 bytes: with 777 to spare it cannot be had.
    SetPalMemFail([](uint16_t) { return 0; });
    // A row of 609 pixels takes 77 bytes, ten rows take 770, and 8 bytes of header make 778. The
    // handler returns 0, so a failed request comes back as null instead of ending the program.
    SetPalHeapLimit(777);
    EXPECT_EQ(GetImg(31, 190, 639, 199, nullptr), nullptr);
    SetPalHeapLimit(778);
    IMGHDR* img = GetImg(31, 190, 639, 199, nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Planes, 1);
    EXPECT_EQ(img->Bits, 1);
    EXPECT_EQ(img->Width, 609);
    EXPECT_EQ(img->Depth, 10);
    ClrBlock(0, 180, 639, 199, 1);
    PutImg(31, 190, 0, img);
    // The image starts at x = 31, the last bit of byte 3, so whole bytes cannot be compared: each
    // pixel is picked out by its own mask.
    for (int y = 190; y < 200; ++y)
        for (int x = 31; x < 640; ++x) {
            ASSERT_EQ(Px(x, y), (before.rows[y][x >> 3] & (0x80 >> (x & 7))) != 0) << x << "," << y;
        }
    EXPECT_EQ(Count(0, 190, 30, 199), 31 * 10); // beside the image nothing changed
    PalFree(img);
}

TEST_F(LographTest, GetImgRefusesAreasNoBlockCanHold) {
    // 1001 rows of 80 bytes and the 8 byte header exceed what a 16-bit size can express. In the
    // next call the width is 80 - 100 + 1 = -19, which is refused too, while a width of exactly 0
    // below still gives a block.
    EXPECT_EQ(GetImg(0, 0, 639, 1000, nullptr), nullptr); // 80 088 bytes
    EXPECT_EQ(GetImg(100, 0, 80, 10, nullptr), nullptr);
    IMGHDR* empty = GetImg(100, 0, 99, 10, nullptr); // no pixels in a row
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Width, 0);
    // The screen is filled first so that a stray clear pixel from the empty image would be seen as
    // well as a set one.
    ClrBlock(0, 0, 639, 199, 1);
    const gfx::Plane before = Plane();
    PutImg(100, 0, 0, empty);
    EXPECT_TRUE(SameScreen(before));
    PalFree(empty);
}

TEST_F(LographTest, PutImgExclusiveOrTwiceIsTheIdentity) {
    Scatter();
    IMGHDR* icon = GetImg(0, 0, 44, 30, nullptr);
    ClrBlock(0, 0, 639, 199, 0);
    ClrBlock(100, 100, 180, 150, 1);
    const gfx::Plane before = Plane();
    // Rule 3 is exclusive or. The 45 by 31 icon lands wholly inside the filled block, so its set
    // pixels show as holes until the second call fills them again.
    PutImg(120, 110, 3, icon);
    EXPECT_FALSE(SameScreen(before));
    PutImg(120, 110, 3, icon);
    EXPECT_TRUE(SameScreen(before));
    PalFree(icon);
}

} // namespace

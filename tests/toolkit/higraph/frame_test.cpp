#include "toolkit/higraph/higraph.h"

#include "tests/toolkit/fixture.h"

#include <vector>

namespace {

class FrameTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
    // The first and last light columns of the row band y1..y2 within x1..x2.
    std::pair<int, int> LightSpan(int x1, int x2, int y1, int y2) {
        int first = -1, last = -1;
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y)
                if (!Px(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

constexpr int kBoxes[10] = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};

TEST_F(FrameTest, KeyBarBoxesSitInGroupsOfFourFourAndTwo) {
    const char* none[10] = {};
    ShowFKeys(none);
    std::vector<bool> dark(640);
    for (int b : kBoxes)
        for (int x = b; x < b + 58; ++x)
            dark[x] = true;
    for (int x = 0; x < 640; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Count(x, 190, x, 199), dark[x] ? 10 : 0);
    }
    EXPECT_EQ(Count(0, 0, 639, 189), 0);
    EXPECT_EQ(PalState.sh_color, 1);
    EXPECT_EQ(PalState.sh_rule, 3);
    EXPECT_EQ(PalState.sh_font, FONT_SMALL);
    EXPECT_EQ(Services().rule, 3);
    EXPECT_EQ(Services().font, FONT_SMALL);
}

TEST_F(FrameTest, LabelsAreCentredByTheFormula) {
    // A full block shows its whole cell light on the dark box.
    const char* labels[10] = {"\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", // 8: 3 left of the box
                              "\xDB\xDB\xDB\xDB\xDB\xDB",         // 6: 4 inside
                              "\xDB\xDB\xDB\xDB\xDB\xDB\xDB",     // 7: (57 - 56) / 2 = 0
                              "",
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              "\xDB\xDB"};
    ShowFKeys(labels);
    // Eight cells from x = 28: the three columns left of the box turn dark.
    EXPECT_EQ(Count(28, 191, 30, 198), 3 * 8);
    EXPECT_EQ(Count(28, 190, 30, 190), 0);
    EXPECT_EQ(LightSpan(31, 88, 191, 198), std::make_pair(31, 88));
    EXPECT_EQ(LightSpan(91, 148, 191, 198), std::make_pair(95, 142));
    EXPECT_EQ(LightSpan(151, 208, 191, 198), std::make_pair(151, 206));
    EXPECT_EQ(Count(211, 190, 268, 199), 580); // an empty text: a plain box
    EXPECT_EQ(Count(275, 190, 332, 199), 580); // no label
    EXPECT_EQ(LightSpan(579, 636, 191, 198), std::make_pair(579 + 20, 579 + 35));
    EXPECT_EQ(Count(31, 190, 88, 190) + Count(31, 199, 88, 199), 2 * 58); // rows 190, 199 dark
}

TEST_F(FrameTest, TitleLineIsDarkWithOpaqueLightText) {
    ShowTopLine("\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
                nullptr);
    EXPECT_EQ(LightSpan(0, 639, 0, 9), std::make_pair(240, 399)); // 20 characters centred
    EXPECT_EQ(Count(0, 0, 639, 0) + Count(0, 9, 639, 9), 2 * 640);
    EXPECT_EQ(Count(240, 1, 399, 8), 0);
    EXPECT_EQ(PalState.sh_color, 0);
    EXPECT_EQ(PalState.sh_rule, 8);

    ShowTopLine("\xDB", " \xDB\xDB");
    EXPECT_EQ(LightSpan(0, 639, 1, 8), std::make_pair(0, 637));
    EXPECT_EQ(Count(0, 1, 7, 8), 0);         // title at x = 0
    EXPECT_EQ(Count(622, 1, 637, 8), 0);     // the time's last cells end at 637
    EXPECT_EQ(Count(614, 1, 621, 8), 64);    // its blank is an opaque dark cell
    EXPECT_EQ(Count(8, 1, 613, 8), 606 * 8); // the bar between stays dark
    EXPECT_EQ(Count(638, 0, 639, 9), 20);
}

TEST_F(FrameTest, TopTimeShowsTheMachineClockOncePerSecond) {
    std::tm at{};
    at.tm_year = 96;
    at.tm_mon = 2;
    at.tm_mday = 2;
    at.tm_hour = 14;
    at.tm_min = 5;
    at.tm_sec = 9;
    at.tm_isdst = -1;
    img_->fixed_clock = std::mktime(&at);
    GotSetup = 1; // the built-in formats

    ShowTopLine("Kestrel", " 03/02/96  2:05 pm");
    const gfx::Plane expected = Plane();
    ClrBlock(0, 0, 639, 199, 0);
    ShowTopTime("Kestrel", 0);
    EXPECT_TRUE(SameScreen(expected));

    ClrBlock(0, 0, 639, 199, 0);
    ShowTopTime("Kestrel", 0); // the same second: nothing drawn
    EXPECT_EQ(Count(0, 0, 639, 199), 0);
    ShowTopTime("Kestrel", 1);
    EXPECT_TRUE(SameScreen(expected));

    ClrBlock(0, 0, 639, 199, 0);
    ++img_->fixed_clock;
    ShowTopTime("Kestrel", 0);
    EXPECT_GT(Count(0, 0, 639, 9), 0);
}

} // namespace

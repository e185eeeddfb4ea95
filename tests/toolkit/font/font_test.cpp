#include "toolkit/font/font.h"

#include "toolkit/higraph/higraph.h"

#include "tests/toolkit/fixture.h"

namespace {

class FontTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
};

TEST_F(FontTest, HooksStartAtTheDefaults) {
    EXPECT_EQ(TextOut, TextOut0);
    EXPECT_EQ(TextExt, TextExt0);
    EXPECT_EQ(FontHeight, FontHeight0);
}

TEST_F(FontTest, MeasuresAreFixedPitch) {
    EXPECT_EQ(TextExt(FONT_LARGE, "abc"), 48);
    EXPECT_EQ(TextExt(FONT_NORMAL, "abc"), 30);
    EXPECT_EQ(TextExt(FONT_SMALL, ""), 0);
    EXPECT_EQ(FontHeight(FONT_LARGE), 12);
    EXPECT_EQ(FontHeight(FONT_NORMAL), 11);
    EXPECT_EQ(FontHeight(FONT_SMALL), 8);
}

TEST_F(FontTest, TextOutDrawsAndLeavesRuleAndFontInForce) {
    ClrBlock(0, 0, 639, 199, 1);
    SetRule(0);
    EXPECT_EQ(TextOut(200, 100, 3, FONT_LARGE, "\xDB\xDB"), 32);
    EXPECT_EQ(Count(200, 100, 231, 111), 0); // exclusive or: two light cells
    EXPECT_EQ(Count(0, 0, 639, 199), 640 * 200 - 32 * 12);
    EXPECT_EQ(PalState.sh_rule, 3);
    EXPECT_EQ(PalState.sh_font, FONT_LARGE);
    EXPECT_EQ(Services().font, FONT_LARGE);
    EXPECT_EQ(PalStateSaved, 0);
}

} // namespace

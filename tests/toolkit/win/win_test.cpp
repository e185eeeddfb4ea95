#include "toolkit/win/win.h"

#include "toolkit/higraph/higraph.h"
#include "toolkit/mem/mem.h"

#include "tests/toolkit/fixture.h"

#include <cstring>

namespace {

class WinTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        Init();
    }
    // The shadow's checkerboard: mask rows 55h, AAh, ... aligned to the plane.
    static bool Checker(int x, int y) { return (x + y) % 2 == 1; }
    int CountLight(int x1, int y1, int x2, int y2) {
        return (x2 - x1 + 1) * (y2 - y1 + 1) - Count(x1, y1, x2, y2);
    }
};

TEST_F(WinTest, DialogStyleFrameCaptionClientAndShadow) {
    ClrBlock(0, 0, 639, 199, 1); // a dark screen shows what the window clears
    const int x1 = 100, y1 = 50, x2 = 299, y2 = 149;
    PALWIN* w = OpenWin(0x52, x1, y1, x2, y2, "\xDB\xDB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Font, FONT_NORMAL);
    EXPECT_EQ(w->PosX, x1 + 2);
    EXPECT_EQ(w->Width, 200 - 4);
    EXPECT_EQ(w->PosY, y1 + 12); // caption bar: font height + 1
    EXPECT_EQ(w->Depth, 100 - 2 - 12);
    EXPECT_EQ(w->PosY + w->Depth - 1, y2 - 2);

    // Caption bar rows y1..y1+11 dark across the outer width, but for the
    // light caption cells centred at x1 + (199 - 20) / 2 = 189, rows y1+1..y1+11.
    for (int y = y1; y <= y1 + 11; ++y) {
        SCOPED_TRACE(y);
        const int light = y == y1 ? 0 : 20;
        EXPECT_EQ(CountLight(x1, y, x2, y), light);
        if (light) {
            EXPECT_EQ(CountLight(189, y, 208, y), 20);
        }
    }
    // The client area is light; the frame below and beside it 2 pixels dark.
    EXPECT_EQ(Count(w->PosX, w->PosY, w->PosX + w->Width - 1, w->PosY + w->Depth - 1), 0);
    EXPECT_EQ(CountLight(x1, y1, x1 + 1, y2), 0);
    EXPECT_EQ(CountLight(x2 - 1, y1, x2, y2), 0);
    EXPECT_EQ(CountLight(x1, y2 - 1, x2, y2), 0);
    EXPECT_EQ(Count(x1 + 2, y2 - 2, x2 - 2, y2 - 2), 0);

    // Shadow: right strip (x2+1..x2+6, y1+4..y2+4) and bottom strip
    // (x1+6..x2+6, y2+1..y2+4) in the checkerboard; x1+5 below cleared.
    for (int y = y1; y <= y2 + 4; ++y)
        for (int x = x2 + 1; x <= x2 + 6; ++x) {
            ASSERT_EQ(Px(x, y), y < y1 + 4 ? true : Checker(x, y)) << x << "," << y;
        }
    for (int y = y2 + 1; y <= y2 + 4; ++y) {
        for (int x = x1; x <= x2; ++x) {
            const bool expected = x < x1 + 5 ? true : x == x1 + 5 ? false : Checker(x, y);
            ASSERT_EQ(Px(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(CountLight(0, y2 + 5, 639, 199), 0);
    EXPECT_EQ(CountLight(x2 + 7, 0, 639, 199), 0);

    // Afterwards: colour 1, the shadow mask, rule 3 and the window font.
    EXPECT_EQ(PalState.sh_color, 1);
    EXPECT_EQ(PalState.sh_rule, 3);
    EXPECT_EQ(PalState.sh_font, FONT_NORMAL);
    EXPECT_EQ(std::memcmp(PalState.sh_mask, ShadowMask, 8), 0);
    EXPECT_EQ(PalStateSaved, 0);
    CloseWin(w);
    EXPECT_EQ(CountLight(0, 0, 639, 199), 0);
}

TEST_F(WinTest, ClientAreaFollowsFrameAndCaption) {
    struct Case {
        uint16_t style;
        const char* caption;
        int posx, posy, width, depth, rule; // relative to a 100 x 50 window at (10, 20)
    };
    const Case cases[] = {
        {0x40, nullptr, 0, 0, 100, 50, 0}, // no frame: the outer rectangle
        {0x43, nullptr, 3, 3, 94, 44, 0},  // 3-pixel frame
        {0x4F, "x", 15, 15, 70, 20, 3},    // frame thicker than the font: bar = frame
        {0x61, "x", 1, 9, 98, 40, 3},      // small font: bar 9 high
        {0x01, "x", 1, 12, 98, 37, 3},     // no save-under
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SetUp();
        PALWIN* w = OpenWin(c.style, 10, 20, 109, 69, c.caption);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->PosX, 10 + c.posx);
        EXPECT_EQ(w->PosY, 20 + c.posy);
        EXPECT_EQ(w->Width, c.width);
        EXPECT_EQ(w->Depth, c.depth);
        EXPECT_EQ(w->Buffer != nullptr, (c.style & PW_SAVEUNDER) != 0);
        EXPECT_EQ(PalState.sh_rule, c.rule);
        CloseWin(w);
    }
}

TEST_F(WinTest, NestedWindowsCloseBackToTheScreenBitForBit) {
    Scatter();
    const gfx::Plane before = Plane();
    PALWIN* a = OpenWin(0x52, 40, 30, 400, 150, "Outer");
    const gfx::Plane with_a = Plane();
    PALWIN* b = OpenWin(0x51, 300, 100, 560, 190, "Inner");
    PALWIN* c = OpenWin(0x52, 0, 0, 639, 199, nullptr); // full screen, shadow off it
    ASSERT_TRUE(a && b && c);
    CloseWin(c);
    CloseWin(b);
    EXPECT_TRUE(SameScreen(with_a));
    CloseWin(a);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(WinTest, ShadowPastTheScreenEdgeIsSavedAsFarAsTheScreenGoes) {
    Scatter();
    const gfx::Plane before = Plane();
    PALWIN* w = OpenWin(0x52, 600, 170, 639, 199, "Edge");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Buffer->Width, 40);
    EXPECT_EQ(w->Buffer->Depth, 30);
    CloseWin(w);
    EXPECT_TRUE(SameScreen(before));
    // Wholly off the screen: nothing to save, nothing put back.
    w = OpenWin(0x52, 700, 250, 800, 300, "Gone");
    ASSERT_NE(w, nullptr);
    CloseWin(w);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(WinTest, OverlongCaptionStaysInsideItsBar) {
    ClrBlock(0, 0, 639, 199, 1);
    PALWIN* w = OpenWin(0x42, 100, 50, 139, 80, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CountLight(0, 50, 99, 61) + CountLight(140, 50, 639, 61), 0);
    EXPECT_EQ(CountLight(100, 51, 139, 61), 4 * 10 * 11); // the four that fit
    CloseWin(w);
}

TEST_F(WinTest, WinTextWritesIntoTheClientArea) {
    PALWIN* w = OpenWin(0x52, 100, 50, 299, 149, nullptr);
    SelectFont(FONT_SMALL);
    SetRule(0);
    WinText(w, 3, 4, "\xDB");
    EXPECT_EQ(Count(w->PosX + 3, w->PosY + 4, w->PosX + 10, w->PosY + 11), 64);
    EXPECT_EQ(Count(w->PosX, w->PosY, w->PosX + w->Width - 1, w->PosY + w->Depth - 1), 64);
    ShrinkClientArea(w, 5);
    EXPECT_EQ(w->PosX, 107);
    EXPECT_EQ(w->PosY, 57);
    EXPECT_EQ(w->Width, 186);
    EXPECT_EQ(w->Depth, 86);
    CloseWin(w);
}

TEST_F(WinTest, MissingMemory) {
    // No room for the record: null, with the bracket closed.
    SetPalMemFail([](uint16_t) { return 0; });
    SetPalHeapLimit(sizeof(PALWIN) - 1);
    EXPECT_EQ(OpenWin(0x52, 0, 0, 99, 99, "x"), nullptr);
    EXPECT_EQ(PalStateSaved, 0);
    // A save-under beyond a 16-bit count cannot be had either.
    SetPalHeapLimit(0);
    EXPECT_EXIT(OpenWin(0x40, 0, 0, 639, 1000, nullptr), testing::ExitedWithCode(1),
                "^Fatal error: Out of memory\n$");
    // Room for the record but not the save-under: the program ends.
    SetPalHeapLimit(sizeof(PALWIN) + 100);
    EXPECT_EXIT(OpenWin(0x52, 0, 0, 99, 99, "x"), testing::ExitedWithCode(1),
                "^Fatal error: Out of memory\n$");
}

} // namespace

// The help viewer and the About box, on screens read back after each key.
#include "app/help.h"

#include "launcher_fixture.h"
#include "tests/toolkit/keyscript.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// The help window's rows: text at (27, 37 + 10 r), 10 x 11 characters; the
// window from (20, 20) to (620, 180) with a 2-pixel frame and the shadow.
constexpr int kRowX = 27, kRowY = 37, kRowStep = 10, kCell = 10;
constexpr int kInnerRight = 618; // the frame is x 619 and 620

class HelpTest : public RunningLauncherTest {
  protected:
    // A help file whose line n (from 1) is n characters long.
    void Numbered(int lines) {
        std::string text;
        for (int n = 1; n <= lines; ++n)
            text += std::string(static_cast<size_t>(n), 'M') + "\r\n";
        WriteFile("kestrel.hlp", text);
    }
    // Dark pixels of a screen in a rectangle.
    static int Dark(const gfx::Plane& s, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += (s.rows[y][x >> 3] >> (7 - (x & 7))) & 1;
        return n;
    }
    // The number of character cells that row r shows, by its rightmost ink.
    static int Shown(const gfx::Plane& s, int r) {
        const int y = kRowY + kRowStep * r;
        for (int x = kInnerRight; x >= kRowX; --x)
            if (Dark(s, x, y + 1, x, y + kRowStep - 2) > 0) return (x - kRowX) / kCell + 1;
        return 0;
    }
    // The rows of a page beginning at line `first` (0 = line 1) of a file
    // of `lines` numbered lines.
    static void ExpectPage(const gfx::Plane& s, int first, int lines) {
        for (int r = 0; r < 12; ++r) {
            SCOPED_TRACE(r);
            const int line = first + r + 1;
            EXPECT_EQ(Shown(s, r), line <= lines ? line : 0);
        }
    }
};

TEST_F(HelpTest, RowsOfThePages) {
    WriteFile("kestrel.hlp", "one\r\n\r\n" + std::string(170, 'x') + "\r\n" + std::string(79, 'y') +
                                 "\r\nlast, no line end");
    std::vector<std::string> rows;
    ASSERT_TRUE(HelpRows(0, &rows));
    const std::vector<std::string> all = {"one",
                                          "",
                                          std::string(79, 'x'),
                                          std::string(79, 'x'),
                                          std::string(12, 'x'),
                                          std::string(79, 'y'),
                                          "last, no line end"};
    EXPECT_EQ(rows, all);
    ASSERT_TRUE(HelpRows(3, &rows));
    EXPECT_EQ(rows, std::vector<std::string>(all.begin() + 3, all.end()));
    ASSERT_TRUE(HelpRows(7, &rows));
    EXPECT_TRUE(rows.empty());
    Numbered(30);
    ASSERT_TRUE(HelpRows(12, &rows));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), std::string(13, 'M'));
    EXPECT_EQ(rows.back(), std::string(24, 'M'));
    std::filesystem::remove(dir_ / "kestrel.hlp");
    EXPECT_FALSE(HelpRows(0, &rows));
}

// Pages read from where they begin give what reading from the file's start
// gives, forward, back and by jumps, lines of many rows across pages
// included; a file of another length is read anew.
TEST_F(HelpTest, PagesFoundWhereTheyBegin) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        std::string text;
        std::vector<std::string> all;
        for (int n = 0; n < 400; ++n) {
            const std::string line(static_cast<size_t>((n * 37 + variant * 11) % 260),
                                   static_cast<char>('a' + n % 26));
            text += line + "\r\n";
            size_t at = 0;
            do {
                all.push_back(line.substr(at, 79));
                at += 79;
            } while (at < line.size());
        }
        WriteFile("kestrel.hlp", text);
        const int pages = static_cast<int>(all.size() + 11) / 12;
        std::vector<int> order;
        for (int p = 0; p < pages; ++p)
            order.push_back(p);
        for (int p = pages - 1; p >= 0; p -= 3)
            order.push_back(p);
        order.push_back(pages + 2);
        std::vector<std::string> rows;
        for (int p : order) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(HelpRows(p * 12, &rows));
            const size_t from = std::min(all.size(), static_cast<size_t>(p) * 12);
            EXPECT_EQ(rows, std::vector<std::string>(
                                all.begin() + static_cast<long>(from),
                                all.begin() + static_cast<long>(std::min(all.size(), from + 12))));
        }
    }
}

TEST_F(HelpTest, AFileRewrittenAtItsLengthIsReadAsItIsNow) {
    // The same number of bytes, the line breaks elsewhere: a viewing that
    // starts again at the first page finds the pages where they are now.
    const auto text = [](size_t width) {
        std::string t;
        for (int n = 0; t.size() + width + 2 <= 3000; ++n)
            t += std::string(width, static_cast<char>('a' + n % 26)) + "\r\n";
        return t + std::string(3000 - t.size(), 'z');
    };
    std::vector<std::string> rows;
    WriteFile("kestrel.hlp", text(8));
    for (int first : {0, 12, 24, 36})
        ASSERT_TRUE(HelpRows(first, &rows));
    WriteFile("kestrel.hlp", text(58));
    ASSERT_TRUE(HelpRows(0, &rows));
    ASSERT_TRUE(HelpRows(36, &rows));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], std::string(58, 'a' + 36 % 26));
}

TEST_F(HelpTest, PagesOfTwelveLinesForwardAndBack) {
    Numbered(30);
    const std::vector<uint16_t> keys = {key::Down, key::Down, key::Down, key::Up,
                                        key::Up,   key::Up,   key::Up,   key::PgDn,
                                        0x0D2B,    0x0C2D,    key::PgUp, key::Esc}; // + and -
    const int first[] = {0, 12, 24, 36, 24, 12, 0, 0, 12, 24, 12, 0};
    KeyScript script(*img_, keys);
    DisplayHelp();
    ASSERT_EQ(script.Left(), 0u);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectPage(script.Screen(i), first[i], 30);
    }
}

TEST_F(HelpTest, TheWindowItsHintAndTheScreenBelowAfterwards) {
    Numbered(3);
    Scatter();
    const gfx::Plane before = Plane();
    for (uint16_t leave : {key::Enter, key::Esc, key::Ch('q'), key::F(1)}) {
        SCOPED_TRACE(leave);
        KeyScript script(*img_, {leave});
        DisplayHelp();
        ASSERT_EQ(script.Left(), 0u);
        EXPECT_TRUE(SameScreen(before));
        const gfx::Plane& s = script.Screen(0);
        // The frame's outer columns and the caption bar, dark.
        EXPECT_EQ(Dark(s, 20, 20, 21, 180), 2 * 161);
        EXPECT_EQ(Dark(s, 619, 20, 620, 180), 2 * 161);
        EXPECT_EQ(Dark(s, 20, 179, 620, 180), 2 * 601);
        EXPECT_GT(Dark(s, 20, 20, 620, 31), 601 * 12 * 3 / 4);
        // The shadow: half the pixels of the strips right and below.
        EXPECT_EQ(Dark(s, 621, 24, 626, 184), 6 * 161 / 2);
        // The hint below the twelve rows, in the client area's (40, 135).
        EXPECT_GT(Dark(s, 62, 167, 571, 177), 0);
        ExpectPage(s, 0, 3);
    }
}

TEST_F(HelpTest, LongRowsStopAtTheFrameAndLeaveNothingBehind) {
    WriteFile("kestrel.hlp", std::string(160, 'M') + "\r\n" + std::string(24, '\n') + "M\r\n");
    KeyScript script(*img_, {key::Down, key::Down, key::Esc});
    DisplayHelp();
    ASSERT_EQ(script.Left(), 0u);
    const gfx::Plane& first = script.Screen(0);
    EXPECT_EQ(Shown(first, 0), 59);
    EXPECT_EQ(Shown(first, 1), 59);
    EXPECT_EQ(Shown(first, 2), 2);
    EXPECT_EQ(Dark(first, 617, 37, 618, 66), 0); // the text stops short of the frame
    EXPECT_EQ(Dark(first, 619, 37, 620, 66), 2 * 30);
    ExpectPage(script.Screen(1), 36, 0);
    const gfx::Plane& third = script.Screen(2);
    EXPECT_EQ(Shown(third, 0), 0);
    EXPECT_EQ(Shown(third, 3), 1); // row 27 of the file: its last line
}

TEST_F(HelpTest, AnEmptyFileShowsTheHintOnly) {
    WriteFile("kestrel.hlp", "");
    KeyScript script(*img_, {key::Esc});
    DisplayHelp();
    ASSERT_EQ(script.Left(), 0u);
    ExpectPage(script.Screen(0), 0, 0);
    EXPECT_GT(Dark(script.Screen(0), 62, 167, 571, 177), 0);
}

TEST_F(HelpTest, AMissingFileIsReported) {
    const gfx::Plane before = Plane();
    KeyScript script(*img_, {key::Enter});
    DisplayHelp();
    ASSERT_EQ(script.Left(), 0u);
    // A message box in the middle, no help window.
    const gfx::Plane& s = script.Screen(0);
    EXPECT_EQ(Dark(s, 20, 40, 21, 170), 0);
    EXPECT_GT(Dark(s, 200, 80, 440, 120), 0);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(HelpTest, TheAboutBoxCentresItsLinesAndGoesWithAnyKey) {
    Scatter();
    const gfx::Plane before = Plane();
    KeyScript script(*img_, {key::Ch('x')});
    DisplayAbout();
    ASSERT_EQ(script.Left(), 0u);
    EXPECT_TRUE(SameScreen(before));
    const gfx::Plane& s = script.Screen(0);
    EXPECT_EQ(Dark(s, 100, 70, 101, 130), 2 * 61);
    EXPECT_EQ(Dark(s, 539, 70, 540, 130), 2 * 61);
    // Client area from (102, 82), 437 wide: lines at y 5, 15 and 32.
    for (int y : {87, 97, 114}) {
        SCOPED_TRACE(y);
        int left = 538, right = 102;
        for (int x = 102; x <= 538; ++x)
            if (Dark(s, x, y + 2, x, y + 8) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_LT(left, right);
        EXPECT_NEAR(left - 102, 538 - right, kCell);
    }
}

} // namespace
} // namespace kestrel

// The entry list as it appears on the screen: rows, pointer, hot-key names,
// icons and the columns of the other modes.
#include "app/display.h"

#include "app/layout.h"
#include "launcher_fixture.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/palinit.h"

#include "platform/dos/dos.h"

#include <chrono>
#include <string>
#include <thread>

namespace kestrel {
namespace {

class DisplayTest : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Init();
    }
    // The pointer column of row r in the present layout.
    int PointerInk(int row) const {
        const int y = row * spacing + yoff;
        return Count(12, y, 12 + Cwidth - 1, y + (font & 0xFF) - 1);
    }
    // The pixels of the pointer column of row r, row by row.
    std::string PointerCell(int row) const {
        const int y = row * spacing + yoff;
        std::string cell;
        for (int yy = y; yy < y + (font & 0xFF); ++yy)
            for (int x = 12; x < 12 + Cwidth; ++x)
                cell += Px(x, yy) ? '#' : '.';
        return cell;
    }
    // An icon file of w x h pixels, every pixel dark.
    void WriteIcon(const std::string& name, int w, int h) {
        const IMGHDR hdr{1, 1, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        std::string bytes(reinterpret_cast<const char*>(&hdr), sizeof hdr);
        bytes += std::string(static_cast<size_t>((w + 7) / 8 * h), '\xff');
        WriteFile(name, bytes);
    }
    // The Editor entry alone in layout 8, with its icon looked for in `dir`
    // too; the ink of a 16 x 16 icon beside it.
    void ShowEditor(const char* dir) {
        SetEntry(0, "Editor", "EDIT.COM", dir);
        dispmode = 8;
        sel = 0;
        SetDisplay(0);
    }
    int Icon16Ink() const { return Count(25, 8, 40, 23); }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                SetPx(x, y);
    }
};

TEST_F(DisplayTest, PointerMovesFromRowToRow) {
    for (int i = 0; i < 5; ++i)
        SetEntry(i, "Entry", "X.COM", "");
    sel = 2;
    SetDisplay(0);
    EXPECT_EQ(spacing, 11);
    EXPECT_EQ(Cwidth, 10);
    EXPECT_GT(PointerInk(2), 0);
    EXPECT_EQ(PointerInk(1) + PointerInk(3), 0);
    MovePtr(1);
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(PointerInk(2), 0);
    EXPECT_GT(PointerInk(3), 0);
}

TEST_F(DisplayTest, PointerShapeTellsWhatTheEntryOpens) {
    SetEntry(0, "Program", "X.COM", "");
    SetEntry(1, "Submenu", "sub.dat", "");
    SetEntry(2, "Label", ":GAMES", "");
    SetEntry(3, "Nothing", "", "");
    auto shape = [this](int entry) {
        sel = static_cast<int16_t>(entry);
        SetDisplay(0);
        return PointerCell(entry);
    };
    const std::string program = shape(0), submenu = shape(1), label = shape(2), nothing = shape(3);
    EXPECT_STREQ(p[1], "SUB.DAT"); // the shown entry's program is kept in upper case
    EXPECT_EQ(submenu, label);
    EXPECT_NE(program, submenu);
    EXPECT_NE(nothing, submenu);
    EXPECT_NE(nothing, program);
}

TEST_F(DisplayTest, TitlesAndHotKeyNamesOnTheirRows) {
    SetEntry(0, "Plain", "A", "");
    SetEntry(1, "With key", "B", "", 0xA800);
    sel = 0;
    SetDisplay(0);
    EXPECT_GT(Count(30, 10, 79, 20), 0);   // "Plain" on row 0
    EXPECT_EQ(Count(500, 10, 639, 20), 0); // no key name
    EXPECT_GT(Count(500, 21, 549, 31), 0); // "Filer" on row 1
    EXPECT_EQ(Count(0, 32, 639, 189), 0);  // nothing below the last entry
}

TEST_F(DisplayTest, IconBesideTheRowOrAClearedCell) {
    WriteIcon("EDIT.ICN", 45, 31);
    SetEntry(0, "No icon", "NONE.COM", "");
    SetEntry(1, "Editor", "EDIT.COM NOTES.TXT", "");
    dispmode = 7;
    sel = 0;
    SetDisplay(0);
    // Row 1 at y 50: the icon's top edge is 12 above, at x 25.
    EXPECT_EQ(Count(25, 38, 69, 68), 45 * 31);
    EXPECT_EQ(Count(70, 38, 79, 68), 0);
    // Row 0 at y 20 has none: its 45 x 31 cell is cleared, whatever was there.
    Fill(0, 6, 90, 37);
    PrintItems(0);
    EXPECT_EQ(Count(25, 8, 69, 37), 0);
    EXPECT_EQ(Count(70, 6, 79, 9), 4 * 10);
    EXPECT_EQ(Count(20, 6, 24, 9), 4 * 5);
}

TEST_F(DisplayTest, AnIconLargerThanItsCellIsCutToIt) {
    // Row 0 at y 20: its cell is 25..69 x 8..38.
    WriteIcon("BIG.ICN", 200, 200);
    SetEntry(0, "Big", "BIG.COM", "");
    dispmode = 7;
    sel = 0;
    SetDisplay(0);
    EXPECT_EQ(Count(25, 8, 69, 38), 45 * 31);
    EXPECT_EQ(Count(70, 8, 79, 38), 0) << "right of the cell";
    EXPECT_EQ(Count(25, 39, 79, 199), 0) << "below the cell";
}

TEST_F(DisplayTest, TwoIconColumnsWhereRowsAreClose) {
    WriteIcon("A.ICN", 8, 8);
    SetEntry(0, "Even", "A.COM", "");
    SetEntry(1, "Odd", "A.COM", "");
    dispmode = 4;
    sel = 0;
    SetDisplay(0);
    EXPECT_EQ(Count(25, 8, 32, 15), 64);  // entry 0: row y 20
    EXPECT_EQ(Count(75, 24, 82, 31), 64); // entry 1: row y 36, one column over
    EXPECT_EQ(Count(25, 24, 32, 31), 0);
}

TEST_F(DisplayTest, IconFoundBesideTheEntrysDirectory) {
    std::filesystem::create_directory(dir_ / "DOC");
    WriteIcon("DOC/EDIT.ICN", 16, 16);
    ShowEditor("C:\\DOC");
    EXPECT_EQ(Icon16Ink(), 256);
}

// Each redraw shows what the icon file holds now: a rewrite of the same
// size within the same two-second DOS time, a removed, a new file and one
// put in the place of another.
TEST_F(DisplayTest, IconsAreDrawnAsTheirFilesAreNow) {
    WriteIcon("EDIT.ICN", 16, 16);
    // Past the host clock's tick, so what is kept of the file is trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ShowEditor("");
    ASSERT_EQ(Icon16Ink(), 256);
    SetDisplay(0);
    ASSERT_EQ(Icon16Ink(), 256);

    // Other bytes under the same size, date and time: drawn anew.
    const auto when = std::filesystem::last_write_time(dir_ / "EDIT.ICN");
    const IMGHDR hdr{1, 1, 16, 16};
    std::string clear(reinterpret_cast<const char*>(&hdr), sizeof hdr);
    clear += std::string(32, '\0');
    WriteFile("EDIT.ICN", clear);
    std::filesystem::last_write_time(dir_ / "EDIT.ICN", when);
    SetDisplay(0);
    EXPECT_EQ(Icon16Ink(), 0);
    // Another file of the same size and time renamed over it: drawn.
    WriteIcon("NEW.ICN", 16, 16);
    std::filesystem::last_write_time(dir_ / "NEW.ICN", when);
    std::filesystem::rename(dir_ / "NEW.ICN", dir_ / "EDIT.ICN");
    SetDisplay(0);
    EXPECT_EQ(Icon16Ink(), 256);
    // Gone: the cell is cleared; back: drawn.
    std::filesystem::remove(dir_ / "EDIT.ICN");
    Fill(25, 8, 40, 23);
    SetDisplay(0);
    EXPECT_EQ(Icon16Ink(), 0);
    WriteIcon("EDIT.ICN", 8, 8);
    SetDisplay(0);
    EXPECT_EQ(Count(25, 8, 32, 15), 64);
}

// An entry given another program or directory shows, at its next redraw,
// the icon of what it names now.
TEST_F(DisplayTest, AnEditedEntryShowsTheIconOfWhatItNamesNow) {
    std::filesystem::create_directory(dir_ / "DOC");
    WriteIcon("EDIT.ICN", 16, 16);
    WriteIcon("DOC/CALC.ICN", 8, 8);
    // Past the host clock's tick, so what is kept of the files is trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The ink of the icon's cell below y 10, where each redraw clears the
    // list: the 16 x 16 icon has 16 x 14 pixels there, the 8 x 8 one 8 x 6.
    constexpr int kEdit = 16 * 14, kCalc = 8 * 6;
    const struct {
        const char* program;
        const char* dir;
        int ink;
    } edits[] = {
        {"EDIT.COM", "", kEdit},        {"NONE.COM", "", 0},
        {"EDIT.COM X.TXT", "", kEdit},  {"CALC.COM", "", 0},
        {"CALC.COM", "C:\\DOC", kCalc}, {"EDIT.COM", "C:\\DOC", kEdit},
        {"C:\\DOC\\CALC", "", kCalc},   {"", "", 0},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(std::string(e.program) + " in " + e.dir);
        ShowEditor(e.dir);
        CopyText(p[0], e.program);
        SetDisplay(0);
        SetDisplay(0);
        EXPECT_EQ(Count(25, 10, 40, 23), e.ink);
    }
}

// Icon files are opened by name, as DOS opens hidden and system files.
TEST_F(DisplayTest, HiddenAndSystemIconFilesAreDrawnLikeAnyOther) {
    std::filesystem::create_directory(dir_ / "DOC");
    for (const uint8_t attrib :
         {dos::kHidden, dos::kSystem, uint8_t(dos::kHidden | dos::kSystem)}) {
        SCOPED_TRACE(int{attrib});
        WriteIcon("EDIT.ICN", 16, 16);
        WriteIcon("DOC/EDIT.ICN", 8, 8); // the next file tried
        if (dos::SetAttributes("EDIT.ICN", attrib) != dos::kOk)
            GTEST_SKIP() << "no extended attributes here";
        Fill(25, 8, 40, 23);
        ShowEditor("C:\\DOC");
        EXPECT_EQ(Icon16Ink(), 256);
        std::filesystem::remove(dir_ / "EDIT.ICN");
    }
}

// A list laid out and then drawn shows exactly what a list drawn twice
// shows: the pointer taken from its first row (in the large font its blank
// reaches into the icon column) and the selected program in upper case.
TEST_F(DisplayTest, ALaidOutListDrawnAgainShowsWhatTwoDrawingsShow) {
    WriteIcon("A.ICN", 45, 31);
    for (int i = 0; i < 5; ++i)
        SetEntry(i, "Entry", "a.com", "");
    auto screen = [this](void (*first)(int16_t)) {
        for (int i = 0; i < 5; ++i)
            CopyText(p[i], "a.com");
        dispmode = 6;
        sel = 0;
        first(0);
        sel = 3;
        SetDisplay(0);
        std::string pixels = std::string(p[0]) + "|" + p[3] + "|";
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x)
                pixels += Px(x, y) ? '#' : '.';
        return pixels;
    };
    const std::string drawn_twice = screen(SetDisplay);
    ASSERT_EQ(drawn_twice.substr(0, 12), "A.COM|A.COM|");
    // Row 0 at y 20: its icon at x 25 lost three columns to the blank.
    EXPECT_EQ(Count(25, 20, 27, 31), 0);
    EXPECT_EQ(Count(25, 8, 27, 19), 3 * 12);
    EXPECT_EQ(Count(28, 20, 28, 31), 12);
    Init();
    EXPECT_EQ(screen(SetLayout), drawn_twice);
}

TEST_F(DisplayTest, OtherModesShowTheirColumnsAndNoIcons) {
    WriteIcon("A.ICN", 45, 31);
    dispmode = -1;
    SetEntry(0, "a.com", "....a", "       12   01.01.01 10:00");
    sel = 0;
    SetDisplay(0);
    EXPECT_EQ(Count(0, 10, 29, 189) - PointerInk(0), 0); // no icon column
    EXPECT_GT(Count(30 + 16 * 8, 10, 30 + 44 * 8 - 1, 17), 0);
    EXPECT_GT(Count(30 + 44 * 8, 10, 639, 17), 0);
    dispmode = -11;
    SetEntry(0, "TXT", "memo %", "");
    SetDisplay(0);
    EXPECT_GT(Count(30 + 6 * 8, 10, 30 + 12 * 8, 17), 0);
}

TEST_F(DisplayTest, ShortListStartsAtTheTop) {
    for (int i = 0; i < 5; ++i)
        SetEntry(i, "E", "X", "");
    top = 3;
    sel = 4;
    SetDisplay(0);
    EXPECT_EQ(top, 0);
}

TEST_F(DisplayTest, EmptyListShowsNoPointer) {
    SetDisplay(0);
    EXPECT_EQ(Count(0, 10, 639, 189), 0);
}

} // namespace
} // namespace kestrel

#include "app/layout.h"

#include "launcher_fixture.h"

namespace kestrel {
namespace {

using LayoutTest = LauncherTest;

TEST_F(LayoutTest, ZoomCyclesTheFontAndF8TheGroup) {
    const struct {
        int16_t mode, offset, next;
    } cases[] = {
        {1, 1, 2},     {2, 1, 3},     {3, 1, 1},     {4, 1, 5},   {6, 1, 4},   {7, 1, 8},
        {9, 1, 7},     {1, 3, 4},     {4, 3, 7},     {7, 3, 1},   {2, 3, 5},   {8, 3, 2},
        {9, 3, 3},     {5, 0, 5},     {-1, 1, -2},   {-2, 1, -3}, {-3, 1, -1}, {-2, 0, -2},
        {-11, 1, -12}, {-13, 1, -11}, {-12, 0, -12}, {-3, 3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " + " << c.offset);
        EXPECT_EQ(NextMode(c.mode, c.offset), c.next);
    }
}

TEST_F(LayoutTest, LayoutNumbersAndTheirGeometry) {
    EXPECT_EQ(LayoutOf(7), 7);
    EXPECT_EQ(LayoutOf(-2), 2);
    EXPECT_EQ(LayoutOf(-13), 3);
    // Every layout fits its rows between the title line and the key bar.
    for (const Layout& l : kLayoutTable) {
        EXPECT_GE(l.yoff, 10);
        EXPECT_LE((l.maxlin - 1) * l.spacing + l.yoff + (l.font & 0xFF), 190);
    }
    EXPECT_EQ(kLayoutTable[1].maxlin, 16);
    EXPECT_EQ(kLayoutTable[1].spacing, 11);
    EXPECT_FALSE(kLayoutTable[2].icons);
    EXPECT_TRUE(kLayoutTable[3].icons);
}

TEST_F(LayoutTest, PointerShowsWhatAnEntryDoes) {
    const struct {
        int16_t mode;
        const char *program, *directory;
        char pointer;
    } cases[] = {
        {2, "MENU2.DAT", "", kPtrList},
        {2, "DAT", "", kPtrList}, // no dot: the whole text counts
        {2, "XDAT", "", kPtrDefault},
        {2, ":GAMES", "", kPtrList},
        {2, "", "C:\\DOC", kPtrList},
        {2, "", "", kPtrEmpty},
        {2, "EDIT.COM", "C:\\DOC", kPtrDefault},
        {2, "#FILER", "", kPtrDefault},
        {-1, "d....", "", kPtrList},
        {-1, "....a", "", kPtrDefault},
        {-11, "d", "", kPtrDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.program << " " << c.directory);
        dispmode = c.mode;
        SetEntry(0, "t", c.program, c.directory);
        EXPECT_EQ(PointerOf(0), c.pointer);
    }
}

TEST_F(LayoutTest, MovesScrollKeepingThePointersRow) {
    const struct {
        const char* what;
        int16_t items, sel, top, delta, maxlin;
        Move move;
        int16_t new_sel, new_top;
    } cases[] = {
        {"PgDn from row 5 of 40", 39, 5, 0, 16, 16, Move::Scroll, 21, 16},
        {"End of 30", 29, 0, 0, 29, 16, Move::Scroll, 29, 14},
        {"PgDn near the end", 29, 20, 14, 16, 16, Move::Pointer, 29, 14},
        {"PgUp from the second page", 39, 21, 16, 16 * -1, 16, Move::Scroll, 5, 0},
        {"Down within the screen", 39, 3, 0, 1, 16, Move::Pointer, 4, 0},
        {"Down off the last row", 39, 15, 0, 1, 16, Move::Scroll, 16, 1},
        {"Down on the last entry", 39, 39, 24, 1, 16, Move::None, 0, 0},
        {"Up on the first entry", 39, 0, 0, -1, 16, Move::None, 0, 0},
        {"Home", 39, 30, 24, -30, 16, Move::Scroll, 0, 0},
        {"empty list", -1, -1, 0, 1, 16, Move::None, 0, 0},
        {"type-ahead past the end", 9, 2, 0, 8, 16, Move::Pointer, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        items = c.items;
        sel = c.sel;
        top = c.top;
        int16_t s = 0, t = 0;
        ASSERT_EQ(PlanMove(c.delta, c.maxlin, &s, &t), c.move);
        if (c.move == Move::None) continue;
        EXPECT_EQ(s, c.new_sel);
        EXPECT_EQ(t, c.new_top);
    }
}

TEST_F(LayoutTest, IconFilesTriedInTurn) {
    SetEntry(0, "Notes", "C:\\BIN\\EDIT.COM NOTES.TXT", "C:\\DOC");
    EXPECT_EQ(IconFiles(0), (std::vector<std::string>{"EDIT.ICN", "C:\\DOC\\EDIT.ICN",
                                                      "C:\\BIN\\EDIT.COM.ICN", "C:\\DOC"}));
    SetEntry(0, "Tool", "TOOLS\\MYTOOL", "");
    EXPECT_EQ(IconFiles(0),
              (std::vector<std::string>{"MYTOOL.ICN", "\\MYTOOL.ICN", "TOOLS\\MYTOOL.ICN", ""}));
}

} // namespace
} // namespace kestrel

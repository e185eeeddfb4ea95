#include "app/menufile.h"

#include "launcher_fixture.h"

#include <string>

namespace kestrel {
namespace {

using MenuFileTest = LauncherTest;

// The separator byte, written ^ in the tables below.
TEST_F(MenuFileTest, EntryLinesBecomeEntries) {
    const struct {
        const char* line;
        bool read;
        const char *program, *directory, *title;
        uint16_t hot;
        int16_t flags;
    } cases[] = {
        {"EDIT.COM NOTES.TXT^C:\\DOC^Notes^0^202", true, "EDIT.COM NOTES.TXT", "C:\\DOC", "Notes",
         0, 0x202},
        {"a^^b^1c0d^0", true, "a", "", "b", 0x1C0D, 0},
        {"a^^b^1C0D^0x242", true, "a", "", "b", 0x1C0D, 0x242},
        {"^^^^", true, "", "", "", 0, 0},
        {"p^d^t^zz^xyz", true, "p", "d", "t", 0, 0},
        {"p^d^t^ 3b00^202^junk", true, "p", "d", "t", 0x3B00, 0x202},
        {"p^d^t^123456^fffff", true, "p", "d", "t", 0x3456, -1},
        {"123456789012345678901234567890XYZ^d^t^0^0", true, "12345678901234567890123456789", "d",
         "t", 0, 0},
        {"p^d^t^0", false, "", "", "", 0, 0},
        {"no separators at all", false, "", "", "", 0, 0},
        {"", false, "", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("menu.dat", Sep(std::string("Title^0\r\n") + c.line + "\r\n"));
        ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
        ASSERT_EQ(items, c.read ? 0 : -1);
        if (!c.read) continue;
        EXPECT_STREQ(p[0], c.program);
        EXPECT_STREQ(d[0], c.directory);
        EXPECT_STREQ(t[0], c.title);
        EXPECT_EQ(k[0], c.hot);
        EXPECT_EQ(f[0], c.flags);
    }
}

TEST_F(MenuFileTest, TitleLineGivesTitleAndDefaultSettings) {
    const struct {
        const char* line;
        const char* ftitle;
        int16_t f_def;
    } cases[] = {
        {"Main menu^203", "Main menu", 0x203},
        {"Tools", "Tools", 0},
        {"Tools^", "Tools", 0},
        {"^242", "", 0x242},
        {"A^B^C", "A", 0xB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile("menu.dat", Sep(std::string(c.line) + "\r\n"));
        f_def = 0x7777;
        ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
        EXPECT_STREQ(ftitle, c.ftitle);
        EXPECT_EQ(f_def, c.f_def);
        EXPECT_EQ(std::string(title), std::string(" Kestrel V1.3 - ") + c.ftitle);
        EXPECT_EQ(items, -1);
        EXPECT_EQ(sel, -1);
    }
}

TEST_F(MenuFileTest, TitleWithoutSeparatorIsSavedWithDefaultZero) {
    WriteFile("menu.dat", "Tools\r\n");
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    ASSERT_TRUE(SaveMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(ReadFile("menu.dat"), "Tools\x01"
                                    "0\r\n");
}

TEST_F(MenuFileTest, WrittenFileReadsBackToTheSameBytes) {
    const std::string full(29, 'X');
    const std::string bytes = Sep("Main menu^203\r\n"
                                  "EDIT.COM NOTES.TXT^C:\\DOC^Notes^0^202\r\n"
                                  ":GAMES^^Jump to the games^1c0d^0\r\n"
                                  "SUB.DAT^C:\\MENUS^Submenu^a800^3ff\r\n"
                                  "^^^0^0\r\n" +
                                  full + "^" + full + "^" + full + "^ffff^ffff\r\n");
    WriteFile("menu.dat", bytes);
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(items, 4);
    ASSERT_TRUE(SaveMenu(Path("out.dat").c_str()));
    EXPECT_EQ(ReadFile("out.dat"), bytes);
}

TEST_F(MenuFileTest, ReadsAtMost101Entries) {
    std::string bytes = "Big\x01"
                        "0\r\n";
    for (int i = 0; i < 102; ++i)
        bytes += Sep("P" + std::to_string(i) + "^^T^0^0\r\n");
    WriteFile("menu.dat", bytes);
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(items, 100);
    EXPECT_STREQ(p[100], "P100");
}

TEST_F(MenuFileTest, OverlongHandWrittenLinesAreCutNotSplit) {
    const std::string tail(200, '7');
    WriteFile("menu.dat", Sep("T^0\r\nA^^first^0^" + tail + "^more\r\nB^^second^0^0\r\n"));
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    ASSERT_EQ(items, 1);
    EXPECT_STREQ(t[0], "first");
    EXPECT_EQ(f[0], 0x7777);
    EXPECT_STREQ(t[1], "second");
}

TEST_F(MenuFileTest, ANulByteCutsItsFieldAndNoOtherLine) {
    // In the title, in an entry, and in the extension table: the lines
    // after the damaged one stay whole, and saving keeps them.
    const std::string nul(1, '\0');
    WriteFile("menu.dat",
              Sep("Ti" + nul + "tle^1\r\nA^^fi" + nul + "rst^0^5\r\nB^^second^0^6\r\n"));
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    EXPECT_STREQ(ftitle, "Ti");
    EXPECT_EQ(f_def, 1);
    ASSERT_EQ(items, 1);
    EXPECT_STREQ(t[0], "fi");
    EXPECT_EQ(f[0], 5);
    EXPECT_STREQ(p[1], "B");
    EXPECT_STREQ(t[1], "second");
    EXPECT_EQ(f[1], 6);
    ASSERT_TRUE(SaveMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(ReadFile("menu.dat"), Sep("Ti^1\r\nA^^fi^0^5\r\nB^^second^0^6\r\n"));

    WriteFile("KST_EXT.DAT", "txt=me" + nul + "mo %\r\nbat=%\r\n");
    ASSERT_TRUE(LoadExtTable(Path("KST_EXT.DAT").c_str()));
    ASSERT_EQ(items, 1);
    EXPECT_STREQ(p[0], "me");
    EXPECT_STREQ(t[1], "BAT");
    EXPECT_STREQ(p[1], "%");
}

TEST_F(MenuFileTest, LineEndsOfEitherKindAndNoneAtTheEnd) {
    WriteFile("menu.dat", Sep("T^1\nA^^a^0^0\nB^^b^0^5"));
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    ASSERT_EQ(items, 1);
    EXPECT_STREQ(t[0], "a");
    EXPECT_EQ(f[1], 5);
}

TEST_F(MenuFileTest, PreselectsTheEntryLeadingBackToTheListLeft) {
    WriteFile("menu.dat", Sep("T^0\r\nA.COM^^a^0^0\r\nsub.dat^c:\\menus^s^0^0\r\n"
                              "SUB.DAT^^plain^0^0\r\nMAIN.DAT^C:\\^root^0^0\r\n"));
    const struct {
        const char* last;
        int16_t sel;
    } cases[] = {
        {"C:\\MENUS\\SUB.DAT", 1}, {"SUB.DAT", 2}, {"C:\\MAIN.DAT", 3}, {"OTHER.DAT", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        CopyText(lastfile, c.last);
        ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
        EXPECT_EQ(sel, c.sel);
    }
}

TEST_F(MenuFileTest, SelectionSavedForDirectoryModeWinsAndIsKeptInRange) {
    WriteFile("menu.dat", Sep("T^0\r\nA^^a^0^0\r\nB^^b^0^0\r\nC^^c^0^0\r\n"));
    old_sel = 2;
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(old_sel, 0);
    old_sel = 40;
    ASSERT_TRUE(LoadMenu(Path("menu.dat").c_str()));
    EXPECT_EQ(sel, 2);
}

TEST_F(MenuFileTest, MissingFileLeavesAnEmptyUntitledMenu) {
    SetEntry(0, "old", "OLD.COM", "");
    EXPECT_FALSE(LoadMenu(Path("none.dat").c_str()));
    EXPECT_EQ(items, -1);
    EXPECT_EQ(sel, -1);
    EXPECT_STREQ(ftitle, "no title");
}

TEST_F(MenuFileTest, SaveFailsWhereTheFileCannotBeCreated) {
    EXPECT_FALSE(SaveMenu(Path("NOFOLDER\\menu.dat").c_str()));
    EXPECT_FALSE(SaveExtTable(Path("NOFOLDER\\KST_EXT.DAT").c_str()));
}

TEST_F(MenuFileTest, ExtensionTableLines) {
    WriteFile("KST_EXT.DAT", "txt=memo %\r\nno equals sign\r\nBAT=%\r\n=empty\r\n"
                             "doc=a=b\r\nlast=no line break");
    ASSERT_TRUE(LoadExtTable(Path("KST_EXT.DAT").c_str()));
    const struct {
        const char *ext, *command;
    } want[] = {
        {"TXT", "memo %"}, {"BAT", "%"}, {"", "empty"}, {"DOC", "a=b"}, {"LAST", "no line break"}};
    ASSERT_EQ(items, 4);
    for (int i = 0; i <= items; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(t[i], want[i].ext);
        EXPECT_STREQ(p[i], want[i].command);
        EXPECT_STREQ(d[i], "");
        EXPECT_EQ(k[i], 0);
    }
    EXPECT_EQ(sel, 0);
    EXPECT_STREQ(title, " Kestrel V1.3 - Extension Table KST_EXT.DAT");
    ASSERT_TRUE(SaveExtTable(Path("out.dat").c_str()));
    EXPECT_EQ(ReadFile("out.dat"),
              "TXT=memo %\r\nBAT=%\r\n=empty\r\nDOC=a=b\r\nLAST=no line break\r\n");
}

TEST_F(MenuFileTest, MissingExtensionTableIsEmpty) {
    SetEntry(0, "TXT", "memo %", "");
    EXPECT_FALSE(LoadExtTable(Path("KST_EXT.DAT").c_str()));
    EXPECT_EQ(items, -1);
    EXPECT_EQ(sel, -1);
}

TEST_F(MenuFileTest, SortOrdersTitlesBytewiseAndKeepsTheSelection) {
    const char* names[] = {"readme.txt", "..", "DOCS", ".", "1st.txt", "apple", "Zed", "_x"};
    for (int i = 0; i < 8; ++i) {
        SetEntry(i, names[i], "p", names[i], static_cast<uint16_t>(i), static_cast<int16_t>(i));
        p[i][0] = static_cast<char>('0' + i);
    }
    sel = 0; // readme.txt
    SortItems();
    const char* want[] = {".", "..", "1st.txt", "DOCS", "Zed", "_x", "apple", "readme.txt"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(t[i], want[i]);
        EXPECT_STREQ(d[i], want[i]); // directory texts move with their titles
        EXPECT_EQ(k[i], i);          // hot keys and settings stay where they were
        EXPECT_EQ(f[i], i);
    }
    EXPECT_STREQ(p[7], "0");
    EXPECT_EQ(sel, 7);
}

TEST_F(MenuFileTest, SortKeepsEntriesWithEqualTitles) {
    SetEntry(0, "b", "1", "");
    SetEntry(1, "a", "2", "");
    SetEntry(2, "b", "3", "");
    SortItems();
    EXPECT_STREQ(p[0], "2");
    EXPECT_STREQ(p[1], "1");
    EXPECT_STREQ(p[2], "3");
}

} // namespace
} // namespace kestrel

#include "app/arguments.h"

#include "app/menufile.h"
#include "launcher_fixture.h"

#include <string>

namespace kestrel {
namespace {

using ArgumentsTest = LauncherTest;

TEST_F(ArgumentsTest, RestartCommandLineBringsBackListSelectionAndMode) {
    std::string menu = "Ten\x01"
                       "0\r\n";
    for (int i = 0; i < 10; ++i)
        menu += "P\x01\x01T" + std::to_string(i) +
                "\x01"
                "0\x01"
                "0\r\n";
    WriteFile("menu.dat", menu);
    const std::string list = Path("menu.dat");
    const char* argv[] = {"C:\\KESTREL\\KESTREL.EXE", list.c_str(), "250", "1", "MENU.DAT", "5"};
    TakeArguments(6, argv);
    EXPECT_STREQ(datafile, list.c_str());
    EXPECT_STREQ(lastfile, "menu.dat");
    EXPECT_STREQ(exefile, "C:\\KESTREL\\KESTREL.EXE");
    EXPECT_STREQ(batchfile, "ksex1.bat");
    EXPECT_EQ(dispmode, 5);
    ASSERT_TRUE(LoadMenu(datafile));
    EXPECT_TRUE(TakeLateArguments(6, argv));
    EXPECT_EQ(sel, 9);
    EXPECT_STREQ(old_file, "MENU.DAT");
    EXPECT_EQ(std::string(blank), std::string(60, ' '));
}

TEST_F(ArgumentsTest, WithoutArgumentsTheDefaultMenu) {
    const char* argv[] = {"C:\\KESTREL.EXE"};
    TakeArguments(1, argv);
    EXPECT_STREQ(datafile, "menu.dat");
    EXPECT_STREQ(batchfile, "ksexe.bat");
    EXPECT_EQ(dispmode, 2);
    SetEntry(0, "a", "A", "");
    sel = 0;
    EXPECT_FALSE(TakeLateArguments(1, argv));
    EXPECT_EQ(sel, 0);
}

TEST_F(ArgumentsTest, PositionsOutOfRange) {
    const struct {
        const char *selection, *letter, *mode;
        int16_t sel;
        const char* batch;
        int16_t dispmode;
    } cases[] = {
        {"-3", "e", "-12", -3, "ksexe.bat", -12},
        {"x", "1", "-2", 0, "ksex1.bat", -2},
        {"3", "\\", "0", 3, "ksexe.bat", 2},
        {"99999999", ".", "-10", -7937, "ksexe.bat", 2},
        {"2", "", "10", 2, "ksexe.bat", 2},
        {"1", "7", "9 ", 1, "ksex7.bat", 9},
        // Long integers stored in 16 bits keep their low 16 bits.
        {"65539", "e", "65540", 3, "ksexe.bat", 4},
        {"65537", "e", "-65547", 1, "ksexe.bat", -11},
        {"131071", "e", "65536", -1, "ksexe.bat", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selection << " " << c.letter << " " << c.mode);
        const char* argv[] = {"C:\\K.EXE", "menu.dat", c.selection, c.letter, "M", c.mode};
        dispmode = 2;
        TakeArguments(6, argv);
        for (int i = 0; i < 5; ++i)
            SetEntry(i, "t", "P", "");
        TakeLateArguments(6, argv);
        EXPECT_EQ(sel, c.sel);
        EXPECT_STREQ(batchfile, c.batch);
        EXPECT_EQ(dispmode, c.dispmode);
    }
}

TEST_F(ArgumentsTest, SelectionOnAnEmptyListStaysNone) {
    const char* argv[] = {"C:\\K.EXE", "menu.dat", "5"};
    TakeArguments(3, argv);
    EXPECT_FALSE(TakeLateArguments(3, argv));
    EXPECT_EQ(sel, -1);
}

TEST_F(ArgumentsTest, OldModeAndSelectionForDirectoryMode) {
    const char* argv[] = {"C:\\K.EXE", "C:\\DOC\\", "3", "e", "menu.dat", "-2", "8", "4"};
    TakeArguments(8, argv);
    EXPECT_EQ(dispmode, -2);
    EXPECT_EQ(old_mode, 8);
    EXPECT_EQ(old_sel, 4);
}

TEST_F(ArgumentsTest, OverlongArgumentsAreCut) {
    const std::string longer(200, 'A');
    const char* argv[] = {longer.c_str(), longer.c_str(), "0", "e", longer.c_str()};
    TakeArguments(5, argv);
    TakeLateArguments(5, argv);
    EXPECT_EQ(std::string(exefile), longer.substr(0, kLongName - 1));
    EXPECT_EQ(std::string(datafile), longer.substr(0, kLongName - 1));
    EXPECT_EQ(std::string(old_file), longer.substr(0, kLongName - 1));
}

} // namespace
} // namespace kestrel

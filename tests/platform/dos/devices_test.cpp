#include "drive_fixture.h"

#include "platform/machine/keyboard.h"

#include <fcntl.h>

#include <ctime>
#include <vector>

namespace {

using DevicesTest = DriveTest;

// DOS's look for a break: a Ctrl+C at the head of the ring (behind another
// key it is a character), or Ctrl+Break's flag, which takes its 0000h along.
TEST_F(DevicesTest, ABreakIsACtrlCAtTheHeadOrCtrlBreaksFlag) {
    struct Case {
        const char* what;
        bool ctrl_break;
        std::vector<uint16_t> keys;
        bool broken;
        std::vector<uint16_t> left;
    } cases[] = {
        {"nothing", false, {}, false, {}},
        {"Ctrl+C first", false, {0x2E03, 0x2D78}, true, {0x2D78}},
        {"Ctrl+C behind a key", false, {0x2D78, 0x2E03}, false, {0x2D78, 0x2E03}},
        {"Ctrl+Break", true, {0x2D78}, true, {0x2D78}},
        {"Ctrl+Break, its mark read already", true, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ctrl_break) machine::CtrlBreak(*image_);
        for (uint16_t k : c.keys)
            machine::PushKey(*image_, k);
        EXPECT_EQ(dos::CheckBreak(), c.broken);
        EXPECT_EQ(image_->ctrl_break, 0u);
        std::vector<uint16_t> left;
        for (uint16_t k; machine::TakeKey(*image_, &k);)
            left.push_back(k);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(DevicesTest, DeviceNamesAreDevicesInEveryFolderWithAnyExtension) {
    MakeFolder("SUB");
    MakeFile("FILE.TXT", "x");
    struct Case {
        const char* path;
        bool device;
    } cases[] = {
        {"NUL", true},           {"nul.txt", true},
        {"SUB\\NUL", true},      {"C:\\SUB\\CON.DAT", true},
        {"PRN", true},           {"AUX.X", true},
        {"LPT1", true},          {"LPT3.TXT", true},
        {"COM1", true},          {"COM4", true},
        {"CLOCK$", true},        {"SUB\\COM2.BAT", true},
        {"MISSING\\NUL", false}, {"FILE.TXT\\NUL", false},
        {"LPT4", false},         {"COM5", false},
        {"NULL", false},         {"NU", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        dos::FindData find;
        uint8_t attrib = 0xFF;
        EXPECT_EQ(dos::FindFirst(c.path, 0, &find) == dos::kOk, c.device);
        EXPECT_EQ(dos::GetAttributes(c.path, &attrib) == dos::kOk, c.device);
        int h;
        dos::Error e = dos::Open(c.path, dos::kCreate, &h);
        EXPECT_EQ(e == dos::kOk,
                  c.device || std::string_view(c.path).find('\\') == std::string_view::npos);
        if (e == dos::kOk) dos::Close(h);
        if (c.device) {
            EXPECT_EQ(attrib, 0);
            EXPECT_EQ(find.size, 0u);
        }
    }
    // Nothing was made on the host for a device.
    EXPECT_FALSE(HostExists("nul"));
    EXPECT_FALSE(HostExists("nul.txt"));
    EXPECT_FALSE(HostExists("SUB/con.dat"));
    dos::FindData find;
    ASSERT_EQ(dos::FindFirst("SUB\\NUL.TXT", 0, &find), dos::kOk);
    EXPECT_STREQ(find.name, "NUL");
    // No file or folder takes a device's name.
    EXPECT_EQ(dos::MakeDir("SUB\\PRN"), dos::kAccessDenied);
    EXPECT_EQ(dos::Rename("FILE.TXT", "COM1.TXT"), dos::kAccessDenied);
    EXPECT_FALSE(HostExists("SUB/prn"));
    EXPECT_TRUE(HostExists("FILE.TXT"));
}

TEST_F(DevicesTest, NulAndThePortsTakeEverythingAndGiveEndOfFile) {
    for (const char* name : {"NUL", "PRN", "COM1", "LPT2", "AUX", "CLOCK$"}) {
        SCOPED_TRACE(name);
        int h;
        ASSERT_EQ(dos::Open(name, dos::kReadWrite, &h), dos::kOk);
        size_t done = 0;
        EXPECT_EQ(dos::Write(h, "hello", 5, &done), dos::kOk);
        EXPECT_EQ(done, 5u);
        char buffer[8];
        EXPECT_EQ(dos::Read(h, buffer, sizeof buffer, &done), dos::kOk);
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(dos::ReadLine(h, buffer, sizeof buffer), dos::kEndOfFile);
        EXPECT_EQ(dos::Seek(h, 10, dos::kFromStart), dos::kOk);
        EXPECT_EQ(dos::Close(h), dos::kOk);
    }
    // AUX and PRN are open from the start, as handles 3 and 4.
    EXPECT_EQ(dos::Write(3, "x", 1), dos::kOk);
    EXPECT_EQ(dos::Write(4, "x", 1), dos::kOk);
}

TEST_F(DevicesTest, ConReadsALineFromTheKeyboardUntilCtrlZ) {
    for (char c : std::string("ab\bc\rz\x1a"))
        machine::PushKey(*image_, static_cast<uint8_t>(c));
    int h;
    ASSERT_EQ(dos::Open("CON", dos::kRead, &h), dos::kOk);
    char line[16];
    ASSERT_EQ(dos::ReadLine(h, line, sizeof line), dos::kOk);
    EXPECT_STREQ(line, "ac\n");
    size_t done;
    ASSERT_EQ(dos::Read(h, line, sizeof line, &done), dos::kOk);
    EXPECT_EQ(std::string(line, done), "z\r\n"); // Ctrl+Z ends the line typed before it
    ASSERT_EQ(dos::Read(h, line, sizeof line, &done), dos::kOk);
    EXPECT_EQ(done, 0u);
    dos::Close(h);
}

// Standard output pointed at a file and back, as the command interpreter
// redirects it: what goes to handle 1 (and host descriptor 1) in between
// lands in the file.
TEST_F(DevicesTest, ForcedDuplicatesRedirectTheStandardHandles) {
    int file, saved;
    ASSERT_EQ(dos::Open("OUT.TXT", dos::kCreate, &file), dos::kOk);
    ASSERT_EQ(dos::Duplicate(dos::kStdOut, &saved), dos::kOk);
    EXPECT_GE(saved, dos::kFirstHandle);
    ASSERT_EQ(dos::ForceDuplicate(file, dos::kStdOut), dos::kOk);
    dos::Close(file);
    EXPECT_EQ(dos::Write(dos::kStdOut, "one ", 4), dos::kOk);
    EXPECT_EQ(write(1, "two", 3), 3);
    ASSERT_EQ(dos::ForceDuplicate(saved, dos::kStdOut), dos::kOk);
    dos::Close(saved);
    EXPECT_EQ(HostBytes("out.txt"), "one two");

    // A device without a host file stands behind descriptor 0 as /dev/null.
    int nul, in;
    ASSERT_EQ(dos::Open("NUL", dos::kRead, &nul), dos::kOk);
    ASSERT_EQ(dos::Duplicate(dos::kStdIn, &in), dos::kOk);
    ASSERT_EQ(dos::ForceDuplicate(nul, dos::kStdIn), dos::kOk);
    char c;
    EXPECT_EQ(read(0, &c, 1), 0);
    dos::ForceDuplicate(in, dos::kStdIn);
    dos::Close(in);
    dos::Close(nul);
    EXPECT_EQ(dos::ForceDuplicate(dos::kFirstHandle + 3, dos::kStdOut), dos::kInvalidHandle);
    EXPECT_EQ(dos::ForceDuplicate(dos::kStdOut, dos::kHandles), dos::kInvalidHandle);
}

TEST_F(DevicesTest, TheProgramSearchTriesComExeBatInTheFolderThenOnThePath) {
    MakeFile("BIN/TOOL.EXE");
    MakeFile("BIN/TOOL.BAT");
    MakeFile("BIN/RUN.BAT");
    MakeFile("WORK/TOOL.COM");
    MakeFile("OTHER/RUN.COM");
    MakeFile("BIN/DATA.TXT");
    struct Case {
        const char* name;
        const char* folder;
        dos::ProgramKind kind;
        const char* found;
    } cases[] = {
        {"TOOL", "", dos::ProgramKind::kProgram, "C:\\BIN\\TOOL.EXE"},
        {"tool", "C:\\WORK", dos::ProgramKind::kProgram, "C:\\WORK\\TOOL.COM"},
        {"TOOL.BAT", "\\WORK\\", dos::ProgramKind::kBatch, "C:\\BIN\\TOOL.BAT"},
        {"RUN", "OTHER", dos::ProgramKind::kProgram, "C:\\OTHER\\RUN.COM"},
        {"RUN", "", dos::ProgramKind::kBatch, "C:\\BIN\\RUN.BAT"},
        {"\\OTHER\\RUN", "", dos::ProgramKind::kProgram, "C:\\OTHER\\RUN.COM"},
        {"\\WORK\\RUN", "", dos::ProgramKind::kNone, ""}, // a folder given: only there
        {"..\\OTHER\\RUN", "C:\\WORK", dos::ProgramKind::kProgram, "C:\\OTHER\\RUN.COM"},
        {"OTHER\\RUN", "C:\\WORK", dos::ProgramKind::kNone, ""},
        {"DATA.TXT", "", dos::ProgramKind::kNone, ""},
        {"DATA", "", dos::ProgramKind::kNone, ""},
        {"T*", "", dos::ProgramKind::kNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
        std::string found;
        EXPECT_EQ(dos::FindProgram(c.name, "C:\\NONE; C:\\BIN\\", c.folder, &found), c.kind);
        if (c.kind != dos::ProgramKind::kNone) {
            EXPECT_EQ(found, c.found);
        }
    }
    std::string_view rest;
    EXPECT_EQ(dos::CommandWord("  @tool>x a", &rest), "tool");
    EXPECT_EQ(rest, ">x a");
    EXPECT_EQ(dos::CommandWord(" ,;= ", &rest), "");
}

TEST_F(DevicesTest, SettingTheDateAndTimeMovesTheClockProgramsSee) {
    dos::DateTime when{2031, 2, 28, 0, 13, 45, 30};
    ASSERT_EQ(dos::SetDateTime(when), dos::kOk);
    dos::DateTime now = dos::GetDateTime();
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 28);
    EXPECT_EQ(now.weekday, 5); // a Friday
    EXPECT_EQ(now.hour, 13);
    EXPECT_EQ(now.minute, 45);
    EXPECT_NEAR(now.second, 30, 2);
    // A fixed clock stays fixed, at the time set.
    image_->fixed_clock = 1000;
    when.hour = 8;
    ASSERT_EQ(dos::SetDateTime(when), dos::kOk);
    EXPECT_EQ(dos::GetDateTime().hour, 8);
    EXPECT_EQ(dos::GetDateTime().second, 30);
    for (dos::DateTime bad :
         {dos::DateTime{2031, 2, 29, 0, 1, 0, 0}, dos::DateTime{1979, 12, 31, 0, 1, 0, 0},
          dos::DateTime{2030, 4, 31, 0, 1, 0, 0}, dos::DateTime{2030, 4, 1, 0, 24, 0, 0}}) {
        SCOPED_TRACE(bad.day);
        EXPECT_EQ(dos::SetDateTime(bad), dos::kInvalidFunction);
    }
}

} // namespace

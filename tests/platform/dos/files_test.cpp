#include "drive_fixture.h"

#include <vector>

namespace {

using FilesTest = DriveTest;

std::vector<std::string> Lines(int handle, size_t size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    size_t length;
    dos::Error e;
    while ((e = dos::ReadLine(handle, buffer.data(), size, &length)) == dos::kOk) {
        EXPECT_LT(length, size);
        EXPECT_EQ(buffer[length], '\0');
        lines.emplace_back(buffer.data(), length);
    }
    EXPECT_EQ(e, dos::kEndOfFile);
    return lines;
}

TEST_F(FilesTest, ReadLineSplitsLinesAsFgetsInTextMode) {
    using L = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string bytes;
        size_t size;
        L lines;
    };
    const Case cases[] = {
        {"crlf and lf", "one\r\ntwo\nthree", 80, L{"one\n", "two\n", "three"}},
        {"empty lines", "\r\n\n", 80, L{"\n", "\n"}},
        {"empty file", "", 80, L{}},
        {"long line in pieces", "abcdefgh\r\nij", 5, L{"abcd", "efgh", "\n", "ij"}},
        {"CR LF at the buffer's end", "abc\r\nd", 5, L{"abc\n", "d"}},
        {"lone CR kept", "a\rb\r", 80, L{"a\rb\r"}},
        {"Ctrl+Z ends the file", "a\r\n\x1a junk\r\n", 80, L{"a\n"}},
        {"two-byte buffer", "ab\n", 2, L{"a", "b", "\n"}},
        {"NUL inside a line", std::string("a\0b\r\nc", 6), 80, L{std::string("a\0b\n", 4), "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile("lines.txt", c.bytes);
        int h;
        ASSERT_EQ(dos::Open("LINES.TXT", dos::kRead | dos::kText, &h), dos::kOk);
        EXPECT_EQ(Lines(h, c.size), c.lines);
        EXPECT_EQ(dos::Close(h), dos::kOk);
    }
}

TEST_F(FilesTest, ReadingOnFromASavedPosition) {
    // The command interpreter re-opens a batch file for every line and goes
    // on from where the last line ended.
    MakeFile("run.bat", "@echo off\r\ncls\r\nmenu\r\n");
    int64_t at = 0;
    std::vector<std::string> lines;
    for (;;) {
        int h;
        ASSERT_EQ(dos::Open("RUN.BAT", dos::kRead, &h), dos::kOk);
        ASSERT_EQ(dos::Seek(h, at, dos::kFromStart), dos::kOk);
        char line[80];
        dos::Error e = dos::ReadLine(h, line, sizeof line);
        ASSERT_EQ(dos::Seek(h, 0, dos::kFromCurrent, &at), dos::kOk);
        dos::Close(h);
        if (e != dos::kOk) break;
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"@echo off\n", "cls\n", "menu\n"}));
    EXPECT_EQ(at, 22);
}

// What is left to read on a handle.
std::string Rest(int handle) {
    char rest[64];
    size_t done = 0;
    dos::Read(handle, rest, sizeof rest, &done);
    return std::string(rest, done);
}

TEST_F(FilesTest, EveryCallAfterReadLineGoesOnBehindTheLine) {
    // ReadLine reads ahead of the line it gives; whatever comes next on the
    // handle, or on a copy of it, starts just behind that line.
    struct Case {
        const char* name;
        std::string (*next)(int handle); // what the next call gives
        std::string given, file;         // and the file afterwards
    };
    const Case cases[] = {
        {"read", Rest, "two\r\nthree", "one\r\ntwo\r\nthree"},
        {"seek from here",
         [](int h) {
             int64_t at = -1;
             dos::Seek(h, 0, dos::kFromCurrent, &at);
             return std::to_string(at);
         },
         "5", "one\r\ntwo\r\nthree"},
        {"duplicate",
         [](int h) {
             int twin = -1;
             dos::Duplicate(h, &twin);
             std::string text = Rest(twin);
             dos::Close(twin);
             return text + "|" + Rest(h);
         },
         "two\r\nthree|", "one\r\ntwo\r\nthree"},
        {"write",
         [](int h) {
             dos::Write(h, "TWO", 3);
             return Rest(h);
         },
         "\r\nthree", "one\r\nTWO\r\nthree"},
        {"truncate",
         [](int h) {
             dos::Truncate(h);
             return Rest(h);
         },
         "", "one\r\n"},
        {"truncate at the end",
         [](int h) {
             const std::string rest = Rest(h);
             dos::Truncate(h);
             dos::Write(h, "!", 1);
             return rest;
         },
         "two\r\nthree", "one\r\ntwo\r\nthree!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile("lines.txt", "one\r\ntwo\r\nthree");
        int h;
        ASSERT_EQ(dos::Open("LINES.TXT", dos::kReadWrite, &h), dos::kOk);
        char line[80];
        ASSERT_EQ(dos::ReadLine(h, line, sizeof line), dos::kOk);
        EXPECT_STREQ(line, "one\n");
        EXPECT_EQ(c.next(h), c.given);
        dos::Close(h);
        EXPECT_EQ(HostBytes("lines.txt"), c.file);
    }
}

TEST_F(FilesTest, RawReadsSeekAndLength) {
    std::string bytes = "0123456789AB";
    bytes += {'\x01', '\0', '\x02'};
    bytes += " rest\r\n";
    MakeFile("_dat/setup.env", bytes);
    int h;
    ASSERT_EQ(dos::Open("C:\\_DAT\\SETUP.ENV", dos::kRead, &h), dos::kOk);
    int64_t length;
    ASSERT_EQ(dos::Seek(h, 0, dos::kFromEnd, &length), dos::kOk);
    EXPECT_EQ(length, static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(dos::Seek(h, 12, dos::kFromStart), dos::kOk);
    unsigned char three[3];
    size_t done;
    ASSERT_EQ(dos::Read(h, three, 3, &done), dos::kOk);
    ASSERT_EQ(done, 3u);
    EXPECT_EQ(three[0], 1);
    EXPECT_EQ(three[1], 0);
    EXPECT_EQ(three[2], 2);
    char all[64];
    ASSERT_EQ(dos::Seek(h, 0, dos::kFromStart), dos::kOk);
    ASSERT_EQ(dos::Read(h, all, sizeof all, &done), dos::kOk);
    EXPECT_EQ(std::string(all, done), bytes); // raw: the CR LF stays
    ASSERT_EQ(dos::Read(h, all, sizeof all, &done), dos::kOk);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(dos::Seek(h, -1, dos::kFromStart), dos::kInvalidFunction);
    dos::Close(h);
}

TEST_F(FilesTest, TextModeWritesCrLfBinaryWritesBytes) {
    int h;
    ASSERT_EQ(dos::Open("menu.dat", dos::kCreate | dos::kText, &h), dos::kOk);
    ASSERT_EQ(dos::Printf(h, "%s%c%x\n", "Tools", 1, 0x203), dos::kOk);
    size_t done;
    ASSERT_EQ(dos::Write(h, "a\nb", 3, &done), dos::kOk);
    EXPECT_EQ(done, 3u);
    ASSERT_EQ(dos::Commit(h), dos::kOk);
    ASSERT_EQ(dos::Close(h), dos::kOk);
    EXPECT_EQ(HostBytes("menu.dat"), "Tools\x01"
                                     "203\r\na\r\nb");

    // Created again: truncated; binary mode leaves "\n" alone.
    ASSERT_EQ(dos::Open("MENU.DAT", dos::kCreate, &h), dos::kOk);
    ASSERT_EQ(dos::Printf(h, "x\n"), dos::kOk);
    dos::Close(h);
    EXPECT_EQ(HostBytes("menu.dat"), "x\n");
}

TEST_F(FilesTest, AppendCreatesThenAddsAtTheEnd) {
    for (int run = 0; run < 2; ++run) {
        int h;
        ASSERT_EQ(dos::Open("REPORT.TXT", dos::kAppend | dos::kText, &h), dos::kOk);
        ASSERT_EQ(dos::Seek(h, 0, dos::kFromStart), dos::kOk); // writes still go to the end
        ASSERT_EQ(dos::Printf(h, "\n     Run %d", run), dos::kOk);
        dos::Close(h);
    }
    EXPECT_EQ(HostBytes("report.txt"), "\r\n     Run 0\r\n     Run 1");
}

TEST_F(FilesTest, AccessRulesAndHandleLimits) {
    MakeFile("ro.txt", "keep");
    chmod(Host("ro.txt").c_str(), 0444);
    MakeFolder("sub");
    int h;
    // A read-only file is refused for writing even to root, as DOS refuses it.
    EXPECT_EQ(dos::Open("RO.TXT", dos::kReadWrite, &h), dos::kAccessDenied);
    EXPECT_EQ(dos::Open("RO.TXT", dos::kCreate, &h), dos::kAccessDenied);
    EXPECT_EQ(dos::Open("RO.TXT", dos::kAppend, &h), dos::kAccessDenied);
    EXPECT_EQ(HostBytes("ro.txt"), "keep");
    EXPECT_EQ(dos::Open("SUB", dos::kRead, &h), dos::kAccessDenied);
    EXPECT_EQ(dos::Open("SUB", dos::kCreate, &h), dos::kAccessDenied);
    EXPECT_EQ(dos::Open("\\", dos::kRead, &h), dos::kAccessDenied);
    EXPECT_EQ(dos::Open("RO.TXT", dos::kRead | 0x40, &h), dos::kInvalidFunction);

    ASSERT_EQ(dos::Open("RO.TXT", dos::kRead, &h), dos::kOk);
    EXPECT_EQ(dos::Write(h, "x", 1), dos::kAccessDenied);
    dos::Close(h);

    std::vector<int> open;
    for (int i = 0; i < dos::kHandles - dos::kFirstHandle; ++i) {
        ASSERT_EQ(dos::Open("RO.TXT", dos::kRead, &h), dos::kOk);
        EXPECT_GE(h, dos::kFirstHandle);
        EXPECT_LT(h, dos::kHandles);
        open.push_back(h);
    }
    EXPECT_EQ(dos::Open("RO.TXT", dos::kRead, &h), dos::kTooManyOpenFiles);
    ASSERT_EQ(dos::Close(open.back()), dos::kOk);
    EXPECT_EQ(dos::Open("RO.TXT", dos::kRead, &h), dos::kOk);
    EXPECT_EQ(h, open.back()); // the freed handle is given out again
    for (int handle : open)
        dos::Close(handle);

    char c;
    size_t done;
    EXPECT_EQ(dos::Close(h), dos::kInvalidHandle); // closed already
    EXPECT_EQ(dos::Read(dos::kFirstHandle, &c, 1, &done), dos::kInvalidHandle);
    EXPECT_EQ(dos::ReadLine(dos::kHandles, &c, 1), dos::kInvalidHandle);
    EXPECT_EQ(dos::Write(-1, &c, 1), dos::kInvalidHandle);
    EXPECT_EQ(dos::Seek(dos::kHandles, 0, dos::kFromStart), dos::kInvalidHandle);
}

} // namespace

/*
 * Builds small trees of host files on a test drive and checks what DOS find-first and find-next
 * report for them. Most checks go through one helper that runs a whole search and returns the
 * names in the order found, so an expected list fixes both the matches and their sorting. Where
 * attributes, size or timestamps matter, a test calls find-first itself and reads the result
 * record. Errors of a search that finds nothing are checked last.
 */
#include "drive_fixture.h"

#include <ctime>
#include <vector>

namespace {

using FindTest = DriveTest;

// Collects names until a call returns anything but kOk. `first` receives the result of FindFirst
// alone, which tells a bad path or drive from a search that merely matched nothing.
std::vector<std::string> Find(const char* pattern, uint8_t attrib, dos::Error* first = nullptr) {
    std::vector<std::string> names;
    dos::FindData f;
    dos::Error e = dos::FindFirst(pattern, attrib, &f);
    if (first) *first = e;
    for (; e == dos::kOk; e = dos::FindNext(&f))
        names.emplace_back(f.name);
    // Once something was found, the search must end by running out of files. An empty result is
    // left to the caller, since FindFirst may then have failed for another reason.
    if (!names.empty()) {
        EXPECT_EQ(e, dos::kNoMoreFiles);
    }
    return names;
}

using Names = std::vector<std::string>;

TEST_F(FindTest, WildcardsAndOrder) {
    for (const char* name : {"abc.txt", "axc", "abcd.txt", "ac.icn", "README", "logo.icn",
                             "longname.html", "Zeta.txt"})
        MakeFile(std::string("icons/") + name);
    struct Case {
        const char* pattern;
        Names names;
    };
    const Case cases[] = {
        {"\\ICONS\\*.*", Names{"ABC.TXT", "ABCD.TXT", "AC.ICN", "AXC", "LOGO.ICN", "LONGNA~1.HTM",
                               "README", "ZETA.TXT"}},
        {"\\ICONS\\*", Names{"AXC", "README"}},
        {"C:\\ICONS\\*.ICN", Names{"AC.ICN", "LOGO.ICN"}},
        {"\\icons\\a?c.*", Names{"ABC.TXT", "AXC"}},
        {"\\ICONS\\AB??.TXT", Names{"ABC.TXT", "ABCD.TXT"}},
        {"\\ICONS\\*.HTM", Names{"LONGNA~1.HTM"}},
        {"\\ICONS\\readme", Names{"README"}},
        {"\\ICONS\\*.", Names{"AXC", "README"}},
        {"/icons/z*.t*", Names{"ZETA.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Find(c.pattern, 0), c.names);
    }
    // Relative to the current directory, and with only a drive.
    std::strcpy(image_->dos.cwd[kC], "\\ICONS");
    EXPECT_EQ(Find("*.icn", 0), (Names{"AC.ICN", "LOGO.ICN"}));
    // With no backslash after the drive, the pattern starts from that drive's current directory,
    // here \ICONS.
    EXPECT_EQ(Find("C:LOGO.*", 0), (Names{"LOGO.ICN"}));
}

TEST_F(FindTest, DotEntriesAndAttributeMask) {
    MakeFile("top.txt");
    MakeFolder("sub");
    MakeFile("sub/file.txt");
    MakeFile("sub/ro.txt");
    chmod(Host("sub/ro.txt").c_str(), 0444);
    MakeFolder("sub/inner");

    // The root has no "." and ".."; directories only when asked.
    EXPECT_EQ(Find("*.*", 0), (Names{"TOP.TXT"}));
    EXPECT_EQ(Find("*.*", dos::kDirectory), (Names{"SUB", "TOP.TXT"}));
    // A subdirectory lists them first; read-only files always come.
    EXPECT_EQ(Find("SUB\\*.*", 0), (Names{"FILE.TXT", "RO.TXT"}));
    EXPECT_EQ(Find("SUB\\*.*", 0xFF), (Names{".", "..", "FILE.TXT", "INNER", "RO.TXT"}));
    // The volume label bit alone finds normal files, never a label.
    EXPECT_EQ(Find("*.*", dos::kVolume), (Names{"TOP.TXT"}));

    dos::FindData f;
    ASSERT_EQ(dos::FindFirst("SUB\\RO.TXT", 0, &f), dos::kOk);
    EXPECT_EQ(f.attrib, dos::kReadOnly);
    ASSERT_EQ(dos::FindFirst("SUB\\..", dos::kDirectory, &f), dos::kOk);
    EXPECT_STREQ(f.name, "..");
    EXPECT_EQ(f.attrib & dos::kDirectory, dos::kDirectory);
    EXPECT_EQ(f.size, 0u);

    // Hidden and system bits need extended attributes on the host. The skip leaves the test here,
    // after the checks that do without them.
    if (!HasUserXattrs()) GTEST_SKIP() << "no user extended attributes on " << base_;
    MakeFile("hidden.txt");
    MakeFile("system.txt");
    ASSERT_EQ(dos::SetAttributes("HIDDEN.TXT", dos::kHidden), dos::kOk);
    ASSERT_EQ(dos::SetAttributes("SYSTEM.TXT", dos::kSystem | dos::kArchive), dos::kOk);
    ASSERT_EQ(dos::SetAttributes("SUB", dos::kDirectory | dos::kHidden), dos::kOk);
    struct Case {
        uint8_t mask;
        Names names;
    };
    // An entry is listed only if the mask holds each hidden, system and directory bit it carries.
    // The archive bit does not count: SYSTEM.TXT has it, yet kSystem alone finds the file.
    const Case cases[] = {
        {0, Names{"TOP.TXT"}},
        {dos::kHidden, Names{"HIDDEN.TXT", "TOP.TXT"}},
        {dos::kSystem, Names{"SYSTEM.TXT", "TOP.TXT"}},
        {dos::kDirectory, Names{"TOP.TXT"}}, // SUB is hidden as well
        {dos::kDirectory | dos::kHidden, Names{"HIDDEN.TXT", "SUB", "TOP.TXT"}},
        {0xFF, Names{"HIDDEN.TXT", "SUB", "SYSTEM.TXT", "TOP.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mask));
        EXPECT_EQ(Find("*.*", c.mask), c.names);
    }
}

TEST_F(FindTest, SizeDateAndTime) {
    MakeFile("notes.txt", std::string(1234, 'x'));
    std::tm tm{};
    tm.tm_year = 96;
    tm.tm_mon = 2;
    tm.tm_mday = 3;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 11;
    // Lets mktime decide on daylight saving, so the local hour stays 14.
    tm.tm_isdst = -1;
    SetMtime("notes.txt", std::mktime(&tm));
    dos::FindData f;
    ASSERT_EQ(dos::FindFirst("NOTES.TXT", 0, &f), dos::kOk);
    EXPECT_EQ(f.size, 1234u);
    // Years count from 1980: 16 << 9 | 3 << 5 | 3 is 8291, for 3 March 1996.
    EXPECT_EQ(f.wr_date, (1996 - 1980) << 9 | 3 << 5 | 3);
    // Seconds are stored in units of two, so 11 becomes 5.
    EXPECT_EQ(f.wr_time, 14 << 11 | 5 << 5 | 5);

    // Outside the years DOS can hold: clamped to its first and last moment.
    SetMtime("notes.txt", 86400 * 365);
    ASSERT_EQ(dos::FindFirst("NOTES.TXT", 0, &f), dos::kOk);
    EXPECT_EQ(f.wr_date, 0 << 9 | 1 << 5 | 1);
    EXPECT_EQ(f.wr_time, 0);
    SetMtime("notes.txt", 7258118400); // 2200
    ASSERT_EQ(dos::FindFirst("NOTES.TXT", 0, &f), dos::kOk);
    // The largest year field, 127, means 2107; 29 in the seconds field is 58.
    EXPECT_EQ(f.wr_date, 127 << 9 | 12 << 5 | 31);
    EXPECT_EQ(f.wr_time, 23 << 11 | 59 << 5 | 29);
}

TEST_F(FindTest, Failures) {
    MakeFile("a.txt");
    dos::Error e;
    // The 0xFF mask rules out attributes as the reason for an empty result.
    EXPECT_TRUE(Find("*.BAK", 0xFF, &e).empty());
    EXPECT_EQ(e, dos::kNoMoreFiles);
    EXPECT_TRUE(Find("NODIR\\*.*", 0xFF, &e).empty());
    EXPECT_EQ(e, dos::kPathNotFound);
    EXPECT_TRUE(Find("A.TXT\\*.*", 0xFF, &e).empty());
    EXPECT_EQ(e, dos::kPathNotFound);
    EXPECT_TRUE(Find("Q:\\*.*", 0xFF, &e).empty());
    EXPECT_EQ(e, dos::kInvalidDrive);
    EXPECT_TRUE(Find("A+B.*", 0xFF, &e).empty());
    EXPECT_EQ(e, dos::kNoMoreFiles);
}

} // namespace

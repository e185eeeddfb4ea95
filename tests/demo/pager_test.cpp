#include "demo/programs/conio.h"
#include "demo/programs/pager.h"

#include "tests/platform/dos/drive_fixture.h"

#include <gtest/gtest.h>

namespace {

using PagerFiles = DriveTest;

TEST_F(PagerFiles, LinesAsTheViewerShowsThem) {
    const std::string long_line(300, 'x'); // longer than one read of a line
    MakeFile("TEXT.TXT", "one\r\ntwo\tcol\nthree\r\n\r\n" + long_line + "\r\nlast without end");
    std::vector<std::string> lines;
    ASSERT_EQ(view::LoadText("C:\\TEXT.TXT", &lines), dos::kOk);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two     col", "three", "", long_line,
                                               "last without end"}));
    // A NUL byte is a character of its line, shown as DOS shows it: blank.
    MakeFile("ZERO.TXT", std::string("a\0b\r\nc", 6));
    ASSERT_EQ(view::LoadText("ZERO.TXT", &lines), dos::kOk);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("a\0b", 3), "c"}));
    MakeFile("EMPTY.TXT");
    ASSERT_EQ(view::LoadText("EMPTY.TXT", &lines), dos::kOk);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(view::LoadText("C:\\NONE.TXT", &lines), dos::kFileNotFound);
}

TEST(PagerTest, KeysMoveWithinTheText) {
    struct Case {
        int top;
        uint16_t key;
        int after;
        bool stays;
    } cases[] = {
        {0, conio::kDown, 1, true},   {0, conio::kUp, 0, true},    {5, conio::kPgDn, 15, true},
        {15, conio::kPgDn, 20, true}, {12, conio::kPgUp, 2, true}, {20, conio::kDown, 20, true},
        {7, conio::kHome, 0, true},   {7, conio::kEnd, 20, true},  {3, 0x3920, 13, true},
        {3, conio::kEnter, 4, true},  {3, conio::kEsc, 3, false},  {3, conio::kF10, 3, false},
        {3, 0x1071, 3, false},        {3, 0x1E61, 3, true}, // q leaves, a does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "top " << c.top << " key " << std::hex << c.key);
        view::Pager p{std::vector<std::string>(30), 10, c.top};
        EXPECT_EQ(p.Key(c.key), c.stays);
        EXPECT_EQ(p.top, c.after);
    }
    view::Pager short_text{std::vector<std::string>(4), 10, 0};
    EXPECT_TRUE(short_text.Key(conio::kEnd));
    EXPECT_EQ(short_text.top, 0);
}

} // namespace

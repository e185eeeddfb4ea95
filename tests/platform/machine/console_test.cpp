#include "platform/machine/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { img_ = machine::CreateAnonymous({}); }
    void TearDown() override { machine::DestroyAnonymous(img_); }
    std::string Row(int r) {
        std::string s;
        for (uint16_t cell : img_->text.cells[r])
            s += static_cast<char>(cell & 0xFF);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    machine::Image* img_ = nullptr;
};

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorAsDosShowsThem) {
    struct Case {
        const char* out;
        const char* row0;
        const char* row1;
        int row, col;
    } cases[] = {
        {"abc", "abc", "", 0, 3},
        {"abc\r\ndef", "abc", "def", 1, 3},
        {"abc\ndef", "abc", "def", 1, 3}, // the C runtime's newline
        {"abc\rX", "Xbc", "", 0, 1},
        {"abc\b\bX", "aXc", "", 0, 2},
        {"\b\bX", "X", "", 0, 1},
        {"a\tb", "a       b", "", 0, 9},
        {"12345678\tb", "12345678        b", "", 0, 17},
        {"a\ab", "ab", "", 0, 2},
        {"\x1b[2Jab", "ab", "", 0, 2},
        {"abc\x1b[1;2HX", "aXc", "", 0, 2},
        {"abc\x1b[2;5HX", "abc", "    X", 1, 5},
        {"abc\x1b[1;2H\x1b[K", "a", "", 0, 1},
        {"a\x1b[31mb", "ab", "", 0, 2},
        {"a\x1bxb", "axb", "", 0, 3},
        {"\x01\x02", "\x01\x02", "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.out)));
        machine::ClearText(*img_);
        machine::Console(*img_).Write(c.out);
        EXPECT_EQ(Row(0), c.row0);
        EXPECT_EQ(Row(1), c.row1);
        EXPECT_EQ(img_->text.row, c.row);
        EXPECT_EQ(img_->text.col, c.col);
    }
}

TEST_F(ConsoleTest, EightyCharactersWrapToTheNextLine) {
    machine::Console con(*img_);
    con.Write(std::string(80, 'x') + "y");
    EXPECT_EQ(Row(0), std::string(80, 'x'));
    EXPECT_EQ(Row(1), "y");
    EXPECT_EQ(img_->text.row, 1);
    EXPECT_EQ(img_->text.col, 1);
}

TEST_F(ConsoleTest, TheBottomLineScrollsTheScreenUp) {
    machine::Console con(*img_);
    for (int i = 0; i < 26; ++i)
        con.Write("line " + std::to_string(i) + "\r\n");
    EXPECT_EQ(Row(0), "line 2");
    EXPECT_EQ(Row(23), "line 25");
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(img_->text.row, 24);
    EXPECT_EQ(img_->text.col, 0);
}

TEST_F(ConsoleTest, AnEscapeSequenceMayArriveInPieces) {
    machine::Console con(*img_);
    con.Write("old text");
    con.Write("\x1b");
    con.Write("[");
    con.Write("2");
    con.Write("Jnew");
    EXPECT_EQ(Row(0), "new");
    EXPECT_EQ(img_->text.cells[0][0], 0x0700 | 'n');
}

// The zoom's text mode bounds the console: 64 x 18 wraps at column 64 and
// scrolls below line 18, leaving the cells outside the mode alone.
TEST_F(ConsoleTest, OutputStaysWithinTheZoomsMode) {
    img_->low[machine::kBiosSeg * 16 + machine::bda::kZoom] = 0x81;
    machine::ClearText(*img_);
    img_->text.cells[20][0] = 'Z'; // outside the mode
    machine::Console console(*img_);
    console.Write(std::string(64, 'a') + "b");
    EXPECT_EQ(Row(0), std::string(64, 'a'));
    EXPECT_EQ(Row(1), "b");
    for (int i = 2; i <= 18; ++i)
        console.Write("\nline " + std::to_string(i));
    EXPECT_EQ(Row(0), "b");
    EXPECT_EQ(Row(17), "line 18");
    EXPECT_EQ(Row(18), "");
    EXPECT_EQ(Row(20), "Z");
    EXPECT_EQ(img_->text.row, 17);
    console.Write("\x1b[30;70H"); // placed at the mode's last cell
    EXPECT_EQ(img_->text.row, 17);
    EXPECT_EQ(img_->text.col, 63);

    // A cursor left outside a mode chosen since comes back into it.
    img_->low[machine::kBiosSeg * 16 + machine::bda::kZoom] = 0x85; // 40 x 16
    console.Write("\b");
    EXPECT_EQ(img_->text.row, 15);
    EXPECT_EQ(img_->text.col, 38);
}

} // namespace

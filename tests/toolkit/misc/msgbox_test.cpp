/*
 * Runs message boxes against scripted keys and checks the result, the text handed back and the
 * screen. A KeyScript feeds the keys from a thread of its own and keeps a copy of the screen for
 * each key asked for, while the box runs in the test's thread until a key closes it. The script
 * therefore has to exist before the box is opened, and its screens are looked at after the box has
 * returned. Bars separate lines and buttons in the strings. A chosen button is reported by its
 * index from 0, the other ways out by DR_ACCEPT or DR_CANCEL.
 */
#include "toolkit/misc/msgbox.h"

#include "tests/toolkit/dialog/dialog_fixture.h"
#include "toolkit/higraph/higraph.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace key;

class MsgBoxTest : public DialogTest {
  protected:
    // The box's outer rows, shadow included, on an otherwise clear screen.
    struct Rows {
        // -1 stands for no row found, which is also what a blank screen gives.
        int top = -1, bottom = -1;
    };
    // Rows are scanned downwards, so the first one with a set bit fixes the top and each later one
    // moves the bottom.
    static Rows Extent(const gfx::Plane& p) {
        Rows r;
        for (int y = 0; y < gfx::kHeight; ++y)
            for (int b = 0; b < gfx::kRowBytes; ++b)
                if (p.rows[y][b]) {
                    if (r.top < 0) r.top = y;
                    r.bottom = y;
                }
        return r;
    }
    // Compares the bar's area alone, x from 31 and y from 190. Its left edge is the last bit of
    // byte 3, so the exclusive or is tested pixel by pixel.
    static bool Bar(const gfx::Plane& a, const gfx::Plane& b) {
        for (int y = 190; y < 200; ++y)
            for (int x = 31; x < 640; ++x)
                if (((a.rows[y][x >> 3] ^ b.rows[y][x >> 3]) & (0x80 >> (x & 7))) != 0)
                    return false;
        return true;
    }
    // The bar as ShowFKeys draws these labels.
    gfx::Plane BarOf(const char* const (&labels)[10]) {
        // The labels are drawn on the live screen, which is copied and then put back. What lies
        // between the label boxes comes from that screen, so this must be called with the same
        // background the message box will find.
        const gfx::Plane keep = Plane();
        ShowFKeys(labels);
        const gfx::Plane bar = Plane();
        Plane() = keep;
        return bar;
    }
};

TEST_F(MsgBoxTest, OneButtonBox) {
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        int result;
    } cases[] = {
        {"Enter presses the button", {Enter}, 0},
        {"Space too", {Space}, 0},
        {"Esc cancels", {Esc}, DR_CANCEL},
        {"F9 cancels", {F(9)}, DR_CANCEL},
        {"F10 accepts", {F(10)}, DR_ACCEPT},
        {"other keys go by", {Ch('x'), F(1), Tab, Enter}, 0},
    };
    Scatter();
    const gfx::Plane before = Plane();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new script for each case: its destructor stops and joins the feeder at the end of the
        // round, so two feeders never serve the same keyboard.
        KeyScript script(*img_, c.keys);
        EXPECT_EQ(MsgBox("Help", "Help file not found", nullptr, "OK"), c.result);
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_TRUE(Bar(script.Screen(0), before)) << "the function-key bar is left alone";
        // Screen(0) was taken with the box up, so it differs from the screen now. The next line
        // checks that the box put back what it covered.
        EXPECT_FALSE(SameScreen(script.Screen(0)));
        EXPECT_TRUE(SameScreen(before));
    }
}

TEST_F(MsgBoxTest, FunctionKeyTagsChooseButtonsAndLabelTheBar) {
    const struct {
        // A tagged key gives the index of its button, so F9 returns 2 here and not DR_CANCEL,
        // though the button is called Cancel; Esc still gives DR_CANCEL. Enter presses the button
        // marked with '!'.
        uint16_t key;
        int result;
    } cases[] = {{F(10), 0}, {F(8), 1}, {F(9), 2}, {Esc, DR_CANCEL}, {Enter, 0}};
    // The index is the key number less one: "No" at 7 belongs to F8.
    const char* const labels[10] = {nullptr, nullptr, nullptr, nullptr,  nullptr,
                                    nullptr, nullptr, "No",    "Cancel", "Yes"};
    Scatter();
    const gfx::Plane before = Plane();
    const gfx::Plane expected = BarOf(labels); // the gaps between boxes as they were
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        KeyScript script(*img_, {c.key});
        EXPECT_EQ(MsgBox("Save", "Save changes?", nullptr, "! Yes [F10]| No [F8]|Cancel[F9]"),
                  c.result);
        EXPECT_TRUE(Bar(script.Screen(0), expected));
        EXPECT_TRUE(SameScreen(before)) << "the bar is put back";
    }
}

TEST_F(MsgBoxTest, TagsGiveTheirOwnLabelsAndOddNumbersAssignNothing) {
    // F2 and F10 take their labels from the buttons, F9 gets "Cancel" although no button names it,
    // and [F0] adds nothing. The text after the colon replaces the button's own, and "Fine& "
    // loses its '&' and its last blank.
    const char* const labels[10] = {nullptr, "Stop",  nullptr, nullptr,  nullptr,
                                    nullptr, nullptr, nullptr, "Cancel", "Fine"};
    const gfx::Plane expected = BarOf(labels);
    {
        // F1 belongs to no button and goes by; F2 then picks button 1. The inner block ends this
        // script before the next one starts.
        KeyScript script(*img_, {F(1), F(2)});
        EXPECT_EQ(MsgBox(nullptr, "Go on?", nullptr, "Go [F0]|&Stop [F2]| OK [F10: Fine& ]"), 1);
        EXPECT_TRUE(Bar(script.Screen(0), expected));
    }
    KeyScript script(*img_, {F(10)});
    EXPECT_EQ(MsgBox(nullptr, "Go on?", nullptr, "Go [F0]|&Stop [F2]| OK [F10: Fine& ]"), 2);
}

TEST_F(MsgBoxTest, AskYesNo) {
    const struct {
        const char* what;
        uint16_t key;
        int answer;
    } cases[] = {
        {"n", Ch('n'), 0}, {"N", Ch('N'), 0},   {"Alt+N", Alt('n'), 0}, {"y", Ch('y'), 1},
        {"F3", F(3), 1},   {"F6", F(6), 0},     {"F10", F(10), 1},      {"F9", F(9), 0},
        {"Esc", Esc, 0},   {"Enter", Enter, 1},
    };
    // The bar offers F3 and F6 for the two answers and F9 and F10 for leaving the box. AskYesNo
    // reduces these exits to one answer: F10 counts as yes, F9 and Esc as no.
    const char* const labels[10] = {nullptr, nullptr, "Yes",   nullptr,  nullptr,
                                    "No",    nullptr, nullptr, "Cancel", "OK"};
    const gfx::Plane expected = BarOf(labels);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyScript script(*img_, {c.key});
        EXPECT_EQ(AskYesNo("Quit without saving?"), c.answer);
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_TRUE(Bar(script.Screen(0), expected));
    }
}

TEST_F(MsgBoxTest, InputBoxTakesItsFieldFromTheLastLines) {
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        int result;
        const char* text;
    } cases[] = {
        {"F10 accepts the text", {F(10)}, DR_ACCEPT, "My Title"},
        {"typing replaces the selected text", {Ch('N'), Ch('e'), Ch('w'), F(10)}, DR_ACCEPT, "New"},
        {"End then typing appends", {End, Ch('!'), F(10)}, DR_ACCEPT, "My Title!"},
        {"F9 cancels, the text still copied", {Ch('x'), F(9)}, DR_CANCEL, "x"},
        {"Esc on the selected text cancels", {Esc}, DR_CANCEL, "My Title"},
        {"Enter keeps the box open and selects again", {Enter, Ch('z'), F(10)}, DR_ACCEPT, "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char title[80] = "old contents";
        KeyScript script(*img_, c.keys);
        // The text is formatted before it is split, so the last argument becomes the field's first
        // contents, without its trailing blanks. The old contents of title play no part. The
        // buffer is filled on cancel as well, so a caller has to look at the result before using
        // it.
        EXPECT_EQ(MsgBox("Title", "Enter new title: |%s", title, nullptr, "My Title   "), c.result);
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_STREQ(title, c.text);
        // No message lines: title bar, the field and the margins only.
        const Rows r = Extent(script.Screen(0));
        // The depth is 40, so the box starts at row 80 and its shadow ends at row 124.
        EXPECT_EQ(r.top, (200 - (15 + 17 + 8)) / 2);
        EXPECT_EQ(r.bottom, r.top + 40 + 4);
    }
}

TEST_F(MsgBoxTest, EnterInTheFieldPressesOnlyThisBoxsMarkedButton) {
    char buf[MSGBOX_INPMAX] = "";
    {
        KeyScript script(*img_, {Enter});
        EXPECT_EQ(MsgBox(nullptr, "Name:|abc", buf, "A|!B"), 1);
    }
    {
        KeyScript script(*img_, {Enter});
        // The mark has moved to the other button, so an index kept from the box before would give
        // 1 here.
        EXPECT_EQ(MsgBox(nullptr, "Name:|abc", buf, "!A|B"), 0);
    }
    EXPECT_STREQ(buf, "abc");
}

TEST_F(MsgBoxTest, ShowsAtMostTenLines) {
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"one", 1}, {"a|b|c", 3}, {"1|2|3|4|5|6|7|8|9|10|11|12", 10}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        KeyScript script(*img_, {Enter});
        // The bars arrive through the %s argument and still separate lines, because splitting
        // comes after formatting.
        EXPECT_EQ(MsgBox(nullptr, "%s", nullptr, "OK", c.text), 0);
        // Each line adds 15 rows. Ten lines give a depth of 181, a top at row 9 and a bottom at
        // 194; twelve would need 211 and not fit the 200 rows.
        const int depth = 15 * c.lines + 23 + 8;
        const Rows r = Extent(script.Screen(0));
        EXPECT_EQ(r.top, (200 - depth) / 2);
        EXPECT_EQ(r.bottom, r.top + depth + 4);
    }
}

TEST_F(MsgBoxTest, LongTextsAreCutAndTheBoxStaysOnTheScreen) {
    const std::string huge(3000, 'W');
    {
        KeyScript script(*img_, {Enter});
        EXPECT_EQ(MsgBox("Long", "%s|%s", nullptr, "OK", huge.c_str(), huge.c_str()), 0);
        const gfx::Plane& s = script.Screen(0);
        EXPECT_EQ(s.rows[100][0], 0x01) << "clear left of the box's frame at x = 7";
        EXPECT_EQ(s.rows[100][gfx::kRowBytes - 1] & 1, 1) << "the shadow reaches the last column";
    }
    // The widest field takes MSGBOX_INPMAX - 1 characters.
    auto inp = std::make_unique<char[]>(MSGBOX_INPMAX); // exactly the size promised
    std::vector<uint16_t> keys(80, Ch('k'));
    keys.push_back(F(10));
    KeyScript script(*img_, keys);
    // The two bars at the end leave the prompt and the first text empty, so the long string is a
    // message line. The field stops taking characters when it is full, and the last byte of the
    // buffer is left for the terminator.
    EXPECT_EQ(MsgBox(nullptr, "%s||", inp.get(), nullptr, std::string(100, 'W').c_str()),
              DR_ACCEPT);
    EXPECT_EQ(std::strlen(inp.get()), static_cast<size_t>(MSGBOX_INPMAX - 1));
}

TEST_F(MsgBoxTest, MessageWindowStaysUntilTakenDown) {
    Scatter();
    const gfx::Plane before = Plane();
    MsgWin("Define Key", "Press key for this entry.| <F10> aborts.");
    EXPECT_FALSE(SameScreen(before));
    const gfx::Plane first = Plane();
    // The second window replaces the first, yet taking it down must bring back the scattered
    // screen and not the first window.
    MsgWin(nullptr, "%d", 42);
    EXPECT_FALSE(SameScreen(first));
    MsgWin(nullptr, nullptr);
    EXPECT_TRUE(SameScreen(before));
    MsgWin(nullptr, nullptr); // nothing up: nothing happens
    EXPECT_TRUE(SameScreen(before));
    MsgWin("Long", "%s", std::string(3000, 'x').c_str());
    MsgWin(nullptr, nullptr);
    EXPECT_TRUE(SameScreen(before));
}

TEST(StrSplitTest, PiecesBetweenBars) {
    // An empty text has no pieces, but a lone bar has two empty ones. Beyond the maximum the rest
    // is dropped: with 2, "a|b|c|d" ends in "b", not in "b|c|d".
    const struct {
        const char* text;
        int max;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", 10, {}},
        {"one", 10, {"one"}},
        {"a|b", 10, {"a", "b"}},
        {"a||b", 10, {"a", "", "b"}},
        {"a|", 10, {"a", ""}},
        {"|", 10, {"", ""}},
        {"a|b|c|d", 2, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // StrSplit wants a writable text, so it gets a copy; the pieces are compared while that
        // copy is alive.
        std::string text = c.text;
        char* pieces[10];
        const int n = StrSplit(pieces, text.data(), c.max);
        ASSERT_EQ(n, static_cast<int>(c.pieces.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(pieces[i], c.pieces[i]);
    }
    char* none[1];
    EXPECT_EQ(StrSplit(none, nullptr, 1), 0);
}

TEST(StrNrmlTest, BarLabels) {
    // A '&' is dropped, the character 0x13 turns into one, and trailing blanks go while leading
    // ones stay. A text of blanks alone is left as it is. The literal with \x13 is in two parts
    // because the D would otherwise be read as another hex digit.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  &Yes  ", "  Yes"},
        {"R\x13"
         "D",
         "R&D"},
        {"&No", "No"},
        {"   ", "   "},
        {"", ""},
        {"a & b ", "a  b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char out[16];
        EXPECT_EQ(StrNrml(out, c.in), out);
        EXPECT_STREQ(out, c.out);
        char same[16];
        std::strcpy(same, c.in);
        // Source and target are the same here, so a character must be read before its place is
        // written.
        EXPECT_STREQ(StrNrml(same, same), c.out) << "in place";
    }
}

} // namespace

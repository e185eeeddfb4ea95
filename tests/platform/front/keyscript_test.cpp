#include "platform/front/keyscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

using front::ScriptStep;

std::vector<uint16_t> Codes(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(front::ParseKeyScript(text, "keys", &steps, &error)) << error;
    std::vector<uint16_t> codes;
    for (const ScriptStep& s : steps)
        codes.push_back(s.code);
    return codes;
}

std::string Error(const std::string& text) {
    std::vector<ScriptStep> steps{{ScriptStep::Kind::Key, 1, {}}};
    std::string error;
    EXPECT_FALSE(front::ParseKeyScript(text, "t.keys", &steps, &error)) << text;
    EXPECT_EQ(steps.size(), 1u) << "a refused script leaves the steps alone";
    return error;
}

// A few names of each family, as a user writes them, and the code int 16h
// gives for that key: the spellings, the families' first and last members
// and the odd ones out, not the parser's table again.
TEST(KeyScriptTest, EachTokenFamilyGivesItsKeyCode) {
    struct Case {
        const char* token;
        uint16_t code;
    } cases[] = {
        // plain keys, in any case
        {"Enter", 0x1C0D},
        {"enter", 0x1C0D},
        {"ESC", 0x011B},
        {"Shift+Tab", 0x0F00},
        {"Space", 0x3920},
        {"PgDn", 0x5100},
        {"Del", 0x5300},
        {"Ctrl+Enter", 0x1C0A},
        {"Ctrl+Right", 0x7400},
        // function keys and their Shift, Ctrl and Alt families
        {"F1", 0x3B00},
        {"F10", 0x4400},
        {"Shift+F1", 0x5400},
        {"Shift+F10", 0x5D00},
        {"ctrl+f1", 0x5E00},
        {"Alt+F10", 0x7100},
        // Alt, Ctrl and Fn with letters and digits
        {"Alt+A", 0x1E00},
        {"Alt+z", 0x2C00},
        {"Alt+F", 0x2100},
        {"Alt+1", 0x7800},
        {"Alt+0", 0x8100},
        {"Ctrl+A", 0x1E01},
        {"Ctrl+M", 0x320D},
        {"Ctrl+Z", 0x2C1A},
        {"Fn+A", 0x1E80},
        {"Fn+Y", 0x2C80},
        // palmtop keys and application keys, with the two names of one
        {"Menu", 0xC800},
        {"Paste", 0xD600},
        {"AppMgr", 0xA400},
        {"filer", 0xA800},
        {"Memo", 0xBA00},
        {"Database", 0xBA00},
        {"123", 0xBC00},
        {"cc:Mail", 0xBF00},
        {"World", 0xC600},
        // single characters with the scan code of their key
        {"y", 0x1579},
        {"Y", 0x1559},
        {"1", 0x0231},
        {"!", 0x0221},
        {"\\", 0x2B5C},
        {"~", 0x297E},
        {":", 0x273A},
        // raw codes
        {"0x3B00", 0x3B00},
        {"0X1c0d", 0x1C0D},
        {"0x7", 0x0007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(Codes(c.token), std::vector<uint16_t>{c.code});
    }
}

// The application keys type no character, and each opens its own
// application: Memo and Database are one key's two names.
TEST(KeyScriptTest, EachApplicationKeyHasACodeOfItsOwn) {
    const char* names[] = {"AppMgr",   "Filer", "Macros", "Quicken", "Setup",   "Appt",
                           "DataComm", "Phone", "Watch",  "Note",    "Memo",    "123",
                           "cc:Mail",  "Calc",  "DOS",    "World",   "Database"};
    std::vector<uint16_t> seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const uint16_t code = front::KeyByName(name);
        EXPECT_EQ(code & 0xFF, 0) << "no character";
        EXPECT_GE(code >> 8, 0xA4);
        EXPECT_LE(code >> 8, 0xC6);
        const bool again = std::find(seen.begin(), seen.end(), code) != seen.end();
        EXPECT_EQ(again, std::string_view(name) == "Database");
        seen.push_back(code);
    }
    EXPECT_EQ(front::KeyByName("Database"), front::KeyByName("memo"));
}

TEST(KeyScriptTest, EveryPrintableCharacterHasItsKey) {
    for (char c = ' '; c <= '~'; ++c) {
        SCOPED_TRACE(c);
        uint16_t code = front::KeyForChar(c);
        EXPECT_EQ(code & 0xFF, static_cast<uint8_t>(c));
        EXPECT_GE(code >> 8, 0x02);
        EXPECT_LE(code >> 8, 0x39);
    }
    EXPECT_EQ(front::KeyForChar('\t'), 0x0F09);
    EXPECT_EQ(front::KeyForChar('\n'), 0);
    EXPECT_EQ(front::KeyForChar('\x7f'), 0);
}

TEST(KeyScriptTest, QuotedTextTypesEachCharacterAsItStands) {
    EXPECT_EQ(Codes("\"a B\""), (std::vector<uint16_t>{0x1E61, 0x3920, 0x3042}));
    EXPECT_EQ(Codes("\"C:\\#x\""), (std::vector<uint16_t>{0x2E43, 0x273A, 0x2B5C, 0x0423, 0x2D78}));
    EXPECT_EQ(Codes("\"\""), std::vector<uint16_t>{});
}

TEST(KeyScriptTest, BlanksLineBreaksAndCommentsSeparateTokens) {
    EXPECT_EQ(Codes("F1 F2\tF3\r\nF4 # F5 F6\n#F7\nF8#F9\n"),
              (std::vector<uint16_t>{0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x4200}));
}

TEST(KeyScriptTest, ShotTakesTheFileAfterIt) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(
        front::ParseKeyScript("Enter shot a.png\nshot \"b c.PNG\" Esc", "k", &steps, &error))
        << error;
    std::vector<ScriptStep> expected = {{ScriptStep::Kind::Key, 0x1C0D, {}},
                                        {ScriptStep::Kind::Shot, 0, "a.png"},
                                        {ScriptStep::Kind::Shot, 0, "b c.PNG"},
                                        {ScriptStep::Kind::Key, 0x011B, {}}};
    EXPECT_EQ(steps, expected);
}

// Ctrl+Break is a step of its own: no key code gives it.
TEST(KeyScriptTest, CtrlBreakIsNoKeyCode) {
    std::vector<ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(front::ParseKeyScript("x Ctrl+Break ctrl+break", "k", &steps, &error)) << error;
    const std::vector<ScriptStep> expected = {{ScriptStep::Kind::Key, 0x2D78, {}},
                                              {ScriptStep::Kind::Break, 0, {}},
                                              {ScriptStep::Kind::Break, 0, {}}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(front::KeyByName("Ctrl+Break"), 0);
    EXPECT_EQ(Error("Ctrl+Brk"), "t.keys:1: bad token 'Ctrl+Brk'");
}

TEST(KeyScriptTest, ABadTokenIsNamedWithItsFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"Enter\n\nF11 Esc", "t.keys:3: bad token 'F11'"},
        {"Enter Entr", "t.keys:1: bad token 'Entr'"},
        {"F0", "t.keys:1: bad token 'F0'"},
        {"F01", "t.keys:1: bad token 'F01'"},
        {"Shift+F11", "t.keys:1: bad token 'Shift+F11'"},
        {"Alt+", "t.keys:1: bad token 'Alt+'"},
        {"Ctrl+1", "t.keys:1: bad token 'Ctrl+1'"},
        {"Fn+I", "t.keys:1: bad token 'Fn+I'"},
        {"Fn+1", "t.keys:1: bad token 'Fn+1'"},
        {"0x", "t.keys:1: bad token '0x'"},
        {"0x0", "t.keys:1: bad token '0x0'"},
        {"0x10000", "t.keys:1: bad token '0x10000'"},
        {"0x3G00", "t.keys:1: bad token '0x3G00'"},
        {"ab", "t.keys:1: bad token 'ab'"},
        {"\n\"abc", "t.keys:2: unterminated text '\"abc'"},
        {"\"ab\ncd\"", "t.keys:1: unterminated text '\"ab'"},
        {"\"ab\"cd", "t.keys:1: bad token '\"ab\"cd'"},
        {"\"caf\xe9\"", "t.keys:1: no key types a character of '\"caf\xe9\"'"},
        {"\xe9", "t.keys:1: bad token '\xe9'"},
        {"shot x.bmp", "t.keys:1: shot needs a FILE.png, not 'x.bmp'"},
        {"Esc\nshot", "t.keys:2: missing FILE.png after 'shot'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Error(c.text), c.error);
    }
}

} // namespace

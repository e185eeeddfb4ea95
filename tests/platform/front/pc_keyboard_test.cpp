#include "platform/front/pc_keyboard.h"

#include "platform/front/keyscript.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using front::HostKey;
using Kind = front::HostKey::Kind;

constexpr uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT;

uint16_t Code(SDL_Keycode sym, uint16_t mods = kNone, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN) {
    HostKey k = front::MapKeyDown(sym, sc, mods);
    return k.kind == Kind::Key ? k.code : 0;
}

// Every code the launcher, its menus and dialogs compare, from a PC key.
TEST(PcKeyboardTest, PcKeysGiveTheirBiosCodes) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        uint16_t mods, code;
    } cases[] = {
        {"Enter", SDLK_RETURN, kNone, 0x1C0D},
        {"keypad Enter", SDLK_KP_ENTER, kNone, 0x1C0D},
        {"Ctrl+Enter", SDLK_RETURN, kCtrl, 0x1C0A},
        {"Shift+Enter: no code of its own", SDLK_RETURN, kShift, 0x1C0D},
        {"Esc", SDLK_ESCAPE, kNone, 0x011B},
        {"Tab", SDLK_TAB, kNone, 0x0F09},
        {"Shift+Tab", SDLK_TAB, kShift, 0x0F00},
        {"Backspace", SDLK_BACKSPACE, kNone, 0x0E08},
        {"F1", SDLK_F1, kNone, 0x3B00},
        {"F10", SDLK_F10, kNone, 0x4400},
        {"Shift+F1", SDLK_F1, kShift, 0x5400},
        {"Shift+F7", SDLK_F7, kShift, 0x5A00},
        {"Shift+F10", SDLK_F10, kShift, 0x5D00},
        {"Ctrl+F1", SDLK_F1, kCtrl, 0x5E00},
        {"Ctrl+F10", SDLK_F10, kCtrl, 0x6700},
        {"Alt+F1", SDLK_F1, kAlt, 0x6800},
        {"Alt+F10", SDLK_F10, kAlt, 0x7100},
        {"Ctrl+Alt+F1: Alt wins", SDLK_F1, kCtrl | kAlt, 0x6800},
        {"Home", SDLK_HOME, kNone, 0x4700},
        {"Up", SDLK_UP, kNone, 0x4800},
        {"Shift+Up", SDLK_UP, kShift, 0x4800},
        {"PgUp", SDLK_PAGEUP, kNone, 0x4900},
        {"Left", SDLK_LEFT, kNone, 0x4B00},
        {"Right", SDLK_RIGHT, kNone, 0x4D00},
        {"End", SDLK_END, kNone, 0x4F00},
        {"Down", SDLK_DOWN, kNone, 0x5000},
        {"PgDn", SDLK_PAGEDOWN, kNone, 0x5100},
        {"Ins", SDLK_INSERT, kNone, 0x5200},
        {"Del", SDLK_DELETE, kNone, 0x5300},
        {"Ctrl+Left", SDLK_LEFT, kCtrl, 0x7300},
        {"Ctrl+Right", SDLK_RIGHT, kCtrl, 0x7400},
        {"Ctrl+Home", SDLK_HOME, kCtrl, 0x7700},
        {"Ctrl+PgDn", SDLK_PAGEDOWN, kCtrl, 0x7600},
        {"Ctrl+A", SDLK_a, kCtrl, 0x1E01},
        {"Ctrl+M", SDLK_m, kCtrl, 0x320D},
        {"Ctrl+Z", SDLK_z, kCtrl, 0x2C1A},
        {"right Ctrl+M", SDLK_m, KMOD_RCTRL, 0x320D},
        {"Alt+A", SDLK_a, kAlt, 0x1E00},
        {"Alt+Z", SDLK_z, kAlt, 0x2C00},
        {"Alt+1", SDLK_1, kAlt, 0x7800},
        {"Alt+9", SDLK_9, kAlt, 0x8000},
        {"Alt+0", SDLK_0, kAlt, 0x8100},
        {"keypad 8, Num Lock off", SDLK_KP_8, kNone, 0x4800},
        {"keypad period, Num Lock off", SDLK_KP_PERIOD, kNone, 0x5300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code(c.sym, c.mods), c.code);
    }
}

TEST(PcKeyboardTest, HostKeysGiveThePalmtopKeys) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        uint16_t mods, code;
    } cases[] = {
        {"menu: F11", SDLK_F11, kNone, 0xC800},
        {"menu: context-menu key", SDLK_APPLICATION, kNone, 0xC800},
        {"zoom: F12", SDLK_F12, kNone, 0xD000},
        {"cut: Shift+Del", SDLK_DELETE, kShift, 0xD400},
        {"copy: Ctrl+Ins", SDLK_INSERT, kCtrl, 0xD500},
        {"paste: Shift+Ins", SDLK_INSERT, kShift, 0xD600},
        {"Filer", SDLK_f, kCtrl | kShift, 0xA800},
        {"AppMgr", SDLK_g, kCtrl | kShift, 0xA400},
        {"123", SDLK_1, kCtrl | kShift, 0xBC00},
        {"World", SDLK_w, kCtrl | kShift, 0xC600},
        {"Fn+A", SDLK_a, kCtrl | kAlt, 0x1E80},
        {"Fn+X", SDLK_x, kCtrl | kAlt, 0x2D80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Code(c.sym, c.mods), c.code);
    }
    EXPECT_EQ(front::MapKeyDown(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kNone).kind,
              Kind::Screenshot);
    EXPECT_EQ(front::MapKeyDown(SDLK_F12, SDL_SCANCODE_F12, kShift).kind, Kind::Screenshot);
    EXPECT_EQ(front::MapKeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, kAlt).kind, Kind::FullScreen);
    EXPECT_EQ(front::MapKeyDown(SDLK_F11, SDL_SCANCODE_F11, kShift).kind, Kind::Hints);
    // Ctrl+Break: Ctrl with Pause, or with Scroll Lock where there is no Pause.
    EXPECT_EQ(front::MapKeyDown(SDLK_PAUSE, SDL_SCANCODE_PAUSE, kCtrl).kind, Kind::Break);
    EXPECT_EQ(front::MapKeyDown(SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, kCtrl).kind, Kind::Break);
    EXPECT_EQ(front::MapKeyDown(SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, kNone).kind, Kind::None);
}

// Each application key is reachable, and no two host keys give one code
// (the menu key has two on purpose).
TEST(PcKeyboardTest, EveryApplicationKeyHasOneHostKey) {
    const char* apps[] = {"AppMgr",   "Filer", "Macros", "Quicken", "Setup", "Appt",
                          "DataComm", "Phone", "Watch",  "Note",    "Memo",  "123",
                          "cc:Mail",  "Calc",  "DOS",    "World"};
    std::map<uint16_t, int> seen;
    const SDL_Keycode syms[] = {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g,
                                SDLK_h, SDLK_i, SDLK_j, SDLK_k, SDLK_l, SDLK_m, SDLK_n,
                                SDLK_o, SDLK_p, SDLK_q, SDLK_r, SDLK_s, SDLK_t, SDLK_u,
                                SDLK_v, SDLK_w, SDLK_x, SDLK_y, SDLK_z, SDLK_1};
    for (SDL_Keycode sym : syms)
        if (uint16_t code = Code(sym, kCtrl | kShift)) ++seen[code];
    for (const char* app : apps) {
        SCOPED_TRACE(app);
        EXPECT_EQ(seen[front::KeyByName(app)], 1);
    }
}

TEST(PcKeyboardTest, KeysThatTypeWaitForTheirText) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode sc;
        uint16_t mods;
        Kind kind;
    } cases[] = {
        {"a", SDLK_a, SDL_SCANCODE_A, kNone, Kind::Text},
        {"Shift+a", SDLK_a, SDL_SCANCODE_A, kShift, Kind::Text},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, Kind::Text},
        {"keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, Kind::Text},
        {"AltGr+q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, Kind::Text},
        {"keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNone, Kind::Text},
        {"a lone Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kShift, Kind::None},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, kNone, Kind::None},
        {"F11 with Alt", SDLK_F11, SDL_SCANCODE_F11, kAlt, Kind::None},
        {"Ctrl+5", SDLK_5, SDL_SCANCODE_5, kCtrl, Kind::None},
        {"Fn+I: the palmtop has none", SDLK_i, SDL_SCANCODE_I, kCtrl | kAlt, Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::MapKeyDown(c.sym, c.sc, c.mods).kind, c.kind);
    }
}

// A layout without Latin letters still gives Ctrl and Alt with a letter,
// by the key's place.
TEST(PcKeyboardTest, NonLatinLayoutsUseTheKeysPlace) {
    const SDL_Keycode cyrillic_ef = 0x0444; // on the A key
    EXPECT_EQ(Code(cyrillic_ef, kCtrl, SDL_SCANCODE_A), 0x1E01);
    EXPECT_EQ(Code(cyrillic_ef, kAlt, SDL_SCANCODE_A), 0x1E00);
}

// The host's modifiers as 0040:0017 shows them, and which Ctrl and Alt
// held are the right ones (0040:0096); AltGr types characters and is no Alt.
TEST(PcKeyboardTest, ModifiersGiveTheBiosShiftState) {
    struct Case {
        const char* what;
        uint16_t mods;
        front::ShiftState want;
    } cases[] = {
        {"left Shift", KMOD_LSHIFT, {0x02, 0}},
        {"right Shift", KMOD_RSHIFT, {0x01, 0}},
        {"left Ctrl", KMOD_LCTRL, {0x04, 0}},
        {"right Ctrl", KMOD_RCTRL, {0x04, 0x04}},
        {"both Ctrl", KMOD_LCTRL | KMOD_RCTRL, {0x04, 0}},
        {"right Alt", KMOD_RALT, {0x08, 0x08}},
        {"AltGr", KMOD_RALT | KMOD_MODE, {0x00, 0}},
        {"Caps and Num Lock", KMOD_CAPS | KMOD_NUM, {0x60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(front::ShiftStateOf(c.mods), c.want);
    }
}

TEST(PcKeyboardTest, TextGivesCharactersWithTheirScanCodes) {
    struct Case {
        const char* text;
        std::vector<uint16_t> codes;
    } cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"1", {0x0231}},
        {"-", {0x0C2D}}, // the help viewer's page keys
        {"+", {0x0D2B}},
        {" ", {0x3920}},
        {"\\", {0x2B5C}},
        {"\xC3\xA4", {0x0084}},   // a umlaut: code page 437, no scan code
        {"\xE2\x82\xAC", {}},     // the euro sign: not in the code page
        {"ab", {0x1E61, 0x3062}}, // an input method's text: each character
        {"\xFF"
         "a",
         {0x1E61}}, // a broken byte is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(front::MapText(c.text), c.codes);
    }
}

TEST(PcKeyboardTest, HelpNamesEveryHostKey) {
    const std::string help = front::KeysHelp();
    for (const char* s : {"F11", "F12", "Shift+Del", "Ctrl+Ins", "Shift+Ins", "Ctrl+Shift+F",
                          "Filer", "(A800)", "Ctrl+Alt+letter", "Ctrl+Pause", "Ctrl+ScrollLock",
                          "Ctrl+Break", "PrintScreen", "screenshot"})
        EXPECT_NE(help.find(s), std::string::npos) << s;
}

} // namespace

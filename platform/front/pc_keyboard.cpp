#include "platform/front/pc_keyboard.h"

#include "platform/machine/keyboard.h"

#include "platform/front/cp437.h"
#include "platform/front/keyscript.h"

#include <cstdio>
#include <utility>

namespace front {
namespace {

enum Mods : uint8_t { kPlain = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// Host keys for the palmtop's own keys, by their key names. A null name
// is one of the window's own keys.
struct Binding {
    SDL_Keycode sym;
    uint8_t mods;
    const char* host;
    const char* palmtop;
    const char* note = "";
    // A window's own key, when palmtop is null; Break for Ctrl+Break.
    HostKey::Kind own = HostKey::Kind::Key;
};

constexpr Binding kBindings[] = {
    {SDLK_F11, kPlain, "F11", "Menu"},
    {SDLK_APPLICATION, kPlain, "Menu (context-menu key)", "Menu"},
    {SDLK_F12, kPlain, "F12", "Zoom"},
    {SDLK_DELETE, kShift, "Shift+Del", "Cut"},
    {SDLK_INSERT, kCtrl, "Ctrl+Ins", "Copy"},
    {SDLK_INSERT, kShift, "Shift+Ins", "Paste"},
    {SDLK_g, kCtrl | kShift, "Ctrl+Shift+G", "AppMgr"},
    {SDLK_f, kCtrl | kShift, "Ctrl+Shift+F", "Filer"},
    {SDLK_r, kCtrl | kShift, "Ctrl+Shift+R", "Macros"},
    {SDLK_q, kCtrl | kShift, "Ctrl+Shift+Q", "Quicken"},
    {SDLK_s, kCtrl | kShift, "Ctrl+Shift+S", "Setup"},
    {SDLK_a, kCtrl | kShift, "Ctrl+Shift+A", "Appt"},
    {SDLK_o, kCtrl | kShift, "Ctrl+Shift+O", "DataComm"},
    {SDLK_p, kCtrl | kShift, "Ctrl+Shift+P", "Phone"},
    {SDLK_t, kCtrl | kShift, "Ctrl+Shift+T", "Watch"},
    {SDLK_n, kCtrl | kShift, "Ctrl+Shift+N", "Note"},
    {SDLK_m, kCtrl | kShift, "Ctrl+Shift+M", "Memo", ", also named Database"},
    {SDLK_1, kCtrl | kShift, "Ctrl+Shift+1", "123"},
    {SDLK_l, kCtrl | kShift, "Ctrl+Shift+L", "cc:Mail"},
    {SDLK_c, kCtrl | kShift, "Ctrl+Shift+C", "Calc"},
    {SDLK_d, kCtrl | kShift, "Ctrl+Shift+D", "DOS"},
    {SDLK_w, kCtrl | kShift, "Ctrl+Shift+W", "World"},
    // The PC's Ctrl+Break is Ctrl with Pause; keyboards without a Pause key
    // give Break as Ctrl+ScrollLock.
    {SDLK_PAUSE, kCtrl, "Ctrl+Pause", "Ctrl+Break", "", HostKey::Kind::Break},
    {SDLK_SCROLLLOCK, kCtrl, "Ctrl+ScrollLock", "Ctrl+Break", "", HostKey::Kind::Break},
    // Shift+F12 first: the desktop keeps PrintScreen for itself under many
    // window managers.
    {SDLK_F12, kShift, "Shift+F12", nullptr, "saves a screenshot in the root folder",
     HostKey::Kind::Screenshot},
    {SDLK_PRINTSCREEN, kPlain, "PrintScreen", nullptr,
     "the same, where the desktop leaves it to the window", HostKey::Kind::Screenshot},
    {SDLK_RETURN, kAlt, "Alt+Enter", nullptr, "full screen and back", HostKey::Kind::FullScreen},
    {SDLK_F11, kShift, "Shift+F11", nullptr, "hides or shows the line of key hints",
     HostKey::Kind::Hints},
};

// The PC keys that type no character, by the key names of key scripts.
struct PcKey {
    SDL_Keycode sym;
    const char* name;
    bool keypad; // a keypad key: a cursor key only while Num Lock is off
};

constexpr PcKey kPcKeys[] = {
    {SDLK_RETURN, "Enter", false},
    {SDLK_KP_ENTER, "Enter", false},
    {SDLK_ESCAPE, "Esc", false},
    {SDLK_TAB, "Tab", false},
    {SDLK_BACKSPACE, "Backspace", false},
    {SDLK_UP, "Up", false},
    {SDLK_DOWN, "Down", false},
    {SDLK_LEFT, "Left", false},
    {SDLK_RIGHT, "Right", false},
    {SDLK_HOME, "Home", false},
    {SDLK_END, "End", false},
    {SDLK_PAGEUP, "PgUp", false},
    {SDLK_PAGEDOWN, "PgDn", false},
    {SDLK_INSERT, "Ins", false},
    {SDLK_DELETE, "Del", false},
    {SDLK_F1, "F1", false},
    {SDLK_F2, "F2", false},
    {SDLK_F3, "F3", false},
    {SDLK_F4, "F4", false},
    {SDLK_F5, "F5", false},
    {SDLK_F6, "F6", false},
    {SDLK_F7, "F7", false},
    {SDLK_F8, "F8", false},
    {SDLK_F9, "F9", false},
    {SDLK_F10, "F10", false},
    {SDLK_KP_8, "Up", true},
    {SDLK_KP_2, "Down", true},
    {SDLK_KP_4, "Left", true},
    {SDLK_KP_6, "Right", true},
    {SDLK_KP_7, "Home", true},
    {SDLK_KP_1, "End", true},
    {SDLK_KP_9, "PgUp", true},
    {SDLK_KP_3, "PgDn", true},
    {SDLK_KP_0, "Ins", true},
    {SDLK_KP_PERIOD, "Del", true},
};

// PC BIOS codes of combinations that key scripts give no name.
struct RawKey {
    const char* name;
    uint16_t code;
};

constexpr RawKey kRawKeys[] = {
    {"Ctrl+Home", 0x7700}, {"Ctrl+End", 0x7500},  {"Ctrl+PgUp", 0x8400}, {"Ctrl+PgDn", 0x7600},
    {"Ctrl+Up", 0x8D00},   {"Ctrl+Down", 0x9100}, {"Ctrl+Del", 0x9300},  {"Ctrl+Backspace", 0x0E7F},
};

uint16_t CodeOf(const std::string& name) {
    if (uint16_t code = KeyByName(name)) return code;
    for (const RawKey& k : kRawKeys)
        if (name == k.name) return k.code;
    return 0;
}

uint8_t ModsOf(uint16_t sdl_mods) {
    uint8_t m = kPlain;
    if (sdl_mods & KMOD_SHIFT) m |= kShift;
    if (sdl_mods & KMOD_CTRL) m |= kCtrl;
    // AltGr types the layout's third characters; it is no Alt.
    if ((sdl_mods & KMOD_ALT) && !(sdl_mods & KMOD_MODE)) m |= kAlt;
    return m;
}

} // namespace

ShiftState ShiftStateOf(uint16_t mods) {
    namespace shift = machine::shift;
    ShiftState s{0, 0};
    if (mods & KMOD_LSHIFT) s.flags |= shift::kLeftShift;
    if (mods & KMOD_RSHIFT) s.flags |= shift::kRightShift;
    if (mods & KMOD_CTRL) s.flags |= shift::kCtrl;
    if ((mods & KMOD_ALT) && !(mods & KMOD_MODE)) s.flags |= shift::kAlt; // AltGr is no Alt
    if (mods & KMOD_CAPS) s.flags |= shift::kCapsLock;
    if (mods & KMOD_NUM) s.flags |= shift::kNumLock;
    if ((mods & KMOD_RCTRL) && !(mods & KMOD_LCTRL)) s.right |= shift::kRightCtrl;
    if ((mods & KMOD_RALT) && !(mods & (KMOD_LALT | KMOD_MODE))) s.right |= shift::kRightAlt;
    return s;
}

namespace {

// A letter A-Z or a digit of the main block, by the layout's key and, for
// layouts without Latin letters, by the key's place on the keyboard.
char LetterOrDigit(SDL_Keycode sym, SDL_Scancode scancode) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<char>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<char>('0' + (sym - SDLK_0));
    if (sym < 0x80) return 0;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('A' + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
    if (scancode == SDL_SCANCODE_0) return '0';
    return 0;
}

HostKey Key(uint16_t code) {
    return code ? HostKey{HostKey::Kind::Key, code} : HostKey{};
}

bool IsModifier(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
    }
}

} // namespace

HostKey MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t sdl_mods) {
    const uint8_t mods = ModsOf(sdl_mods);
    for (const Binding& b : kBindings)
        if (b.sym == sym && b.mods == mods)
            return b.palmtop && b.own == HostKey::Kind::Key ? Key(KeyByName(b.palmtop))
                                                            : HostKey{b.own, 0};

    for (const PcKey& k : kPcKeys) {
        if (k.sym != sym) continue;
        if (k.keypad && (sdl_mods & KMOD_NUM)) return HostKey{HostKey::Kind::Text, 0};
        // The BIOS lets Alt win over Ctrl and Ctrl over Shift; a combination
        // without a code of its own gives the plain key.
        constexpr std::pair<uint8_t, const char*> kPrefixes[] = {
            {kAlt, "Alt+"}, {kCtrl, "Ctrl+"}, {kShift, "Shift+"}};
        for (auto [mod, prefix] : kPrefixes)
            if (mods & mod)
                if (uint16_t code = CodeOf(prefix + std::string(k.name))) return Key(code);
        return Key(CodeOf(k.name));
    }

    if (IsModifier(sym)) return {};
    const char c = LetterOrDigit(sym, scancode);
    const bool letter = c >= 'A' && c <= 'Z';
    if ((mods & kCtrl) && (mods & kAlt))
        return letter ? Key(KeyByName(std::string("Fn+") + c)) : HostKey{};
    if (mods & kAlt) return c ? Key(KeyByName(std::string("Alt+") + c)) : HostKey{};
    if (mods & kCtrl) return letter ? Key(KeyByName(std::string("Ctrl+") + c)) : HostKey{};
    // The keys that type: those of characters, and the keypad's.
    const bool keypad = scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD;
    if ((sym & SDLK_SCANCODE_MASK) && !keypad) return {};
    return HostKey{HostKey::Kind::Text, 0};
}

std::vector<uint16_t> MapText(std::string_view utf8) {
    std::vector<uint16_t> codes;
    for (size_t at = 0; at < utf8.size();) {
        uint8_t byte;
        if (!UnicodeToCp437(NextUtf8(utf8, &at), &byte)) continue;
        if (byte >= 0x80)
            codes.push_back(byte);
        else if (uint16_t code = KeyForChar(static_cast<char>(byte)))
            codes.push_back(code);
    }
    return codes;
}

std::string KeysHelp() {
    std::string out =
        "The palmtop window's keyboard\n\n"
        "PC keys give the codes of a PC keyboard: letters, digits and punctuation\n"
        "(with the scan codes of the US layout; what a key types follows the host's\n"
        "layout), Enter, Esc, Tab, Shift+Tab, Backspace, the cursor block, Ins, Del,\n"
        "F1-F10 alone and with Shift, Ctrl or Alt, Ctrl+letter, Alt+letter, Alt+digit,\n"
        "Ctrl+Enter, Ctrl+Left, Ctrl+Right. Held keys repeat.\n\n"
        "The palmtop's own keys:\n";
    char line[112];
    for (const Binding& b : kBindings)
        if (b.palmtop) {
            if (b.own == HostKey::Kind::Break)
                std::snprintf(line, sizeof line, "  %-26s %s\n", b.host, b.palmtop);
            else
                std::snprintf(line, sizeof line, "  %-26s %-9s (%04X)%s\n", b.host, b.palmtop,
                              KeyByName(b.palmtop), b.note);
            out += line;
        }
    out += "  Ctrl+Alt+letter            Fn+letter (the letter's scan code, character 80h;\n"
           "                             none for I, P, R, T, Z)\n\n"
           "The window's own keys:\n";
    for (const Binding& b : kBindings)
        if (!b.palmtop) {
            std::snprintf(line, sizeof line, "  %-26s %s\n", b.host, b.note);
            out += line;
        }
    out += "  a click on a function-key label of the palmtop's key bar presses that key\n"
           "\nCopying in the palmtop puts the text on the host's clipboard; text copied\n"
           "on the host is what the palmtop pastes. Closing the window switches the\n"
           "palmtop off: the launcher saves its menu first, and while another program\n"
           "runs the window asks before it closes.\n";
    return out;
}

} // namespace front

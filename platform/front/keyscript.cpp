#include "platform/front/keyscript.h"

#include "platform/machine/keyboard.h"

#include <array>
#include <cctype>
#include <charconv>

namespace front {
namespace {

struct NamedKey {
    const char* name;
    uint16_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D},
    {"Esc", 0x011B},
    {"Tab", 0x0F09},
    {"Shift+Tab", 0x0F00},
    {"Backspace", 0x0E08},
    {"Space", 0x3920},
    {"Up", 0x4800},
    {"Down", 0x5000},
    {"Left", 0x4B00},
    {"Right", 0x4D00},
    {"Home", 0x4700},
    {"End", 0x4F00},
    {"PgUp", 0x4900},
    {"PgDn", 0x5100},
    {"Ins", 0x5200},
    {"Del", 0x5300},
    {"Ctrl+Enter", 0x1C0A},
    {"Ctrl+Left", 0x7300},
    {"Ctrl+Right", 0x7400},
    // The palmtop's own keys.
    {"Menu", 0xC800},
    {"Zoom", 0xD000},
    {"Cut", 0xD400},
    {"Copy", 0xD500},
    {"Paste", 0xD600},
    // The application keys. Database and Memo share one key code.
    {"AppMgr", 0xA400},
    {"Filer", 0xA800},
    {"Macros", 0xAA00},
    {"Quicken", 0xAC00},
    {"Setup", 0xAE00},
    {"Appt", 0xB000},
    {"DataComm", 0xB200},
    {"Phone", 0xB400},
    {"Watch", 0xB600},
    {"Note", 0xB800},
    {"Database", 0xBA00},
    {"Memo", 0xBA00},
    {"123", 0xBC00},
    {"cc:Mail", 0xBF00},
    {"Calc", 0xC000},
    {"DOS", 0xC200},
    {"World", 0xC600},
};

// F1 of each family; F2..F10 follow one scan code apart.
constexpr NamedKey kFunctionFamilies[] = {
    {"F", 0x3B00}, {"Shift+F", 0x5400}, {"Ctrl+F", 0x5E00}, {"Alt+F", 0x6800}};

// Scan codes of the letter keys A to Z.
constexpr std::array<uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes of the printable characters from the space to "~" on a US
// PC keyboard (letters come from kLetterScan).
constexpr std::array<uint8_t, 95> kCharScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x29};

// The palmtop's Fn with a letter: the scan code its keyboard gives that
// letter with a character of 80h. Y gives 2Ch, and I, P, R, T and Z give
// no Fn code (0 here).
constexpr uint8_t kFnChar = 0x80;
constexpr std::array<uint8_t, 26> kFnScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x00,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x00, 0x10, 0x00,
                                             0x1F, 0x00, 0x16, 0x2F, 0x11, 0x2D, 0x2C, 0x00};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

int Letter(char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

uint16_t FunctionKey(std::string_view name) {
    for (const NamedKey& family : kFunctionFamilies) {
        if (!StartsWith(name, family.name)) continue;
        std::string_view digits = name.substr(std::string_view(family.name).size());
        int n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (!digits.empty() && digits[0] != '0' && ec == std::errc() &&
            end == digits.data() + digits.size() && n >= 1 && n <= 10)
            return static_cast<uint16_t>(family.code + 0x100 * (n - 1));
    }
    return 0;
}

uint16_t ModifiedKey(std::string_view name) {
    if (name.size() < 2 || name.find('+') == std::string_view::npos) return 0;
    std::string_view modifier = name.substr(0, name.size() - 1);
    char c = name.back();
    int letter = Letter(c);
    if (SameName(modifier, "Alt+")) {
        if (letter >= 0) return static_cast<uint16_t>(kLetterScan[letter] << 8);
        if (c == '0') return 0x8100;
        if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
    }
    if (SameName(modifier, "Ctrl+") && letter >= 0)
        return static_cast<uint16_t>(kLetterScan[letter] << 8 | (letter + 1));
    if (SameName(modifier, "Fn+") && letter >= 0 && kFnScan[letter] != 0)
        return static_cast<uint16_t>(kFnScan[letter] << 8 | kFnChar);
    return 0;
}

uint16_t RawCode(std::string_view token) {
    if (token.size() < 3 || token.size() > 6 || token[0] != '0' ||
        (token[1] != 'x' && token[1] != 'X'))
        return 0;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(token.data() + 2, token.data() + token.size(), value, 16);
    if (ec != std::errc() || end != token.data() + token.size()) return 0;
    return static_cast<uint16_t>(value);
}

// A single character types itself; then raw codes, then key names.
uint16_t TokenKey(std::string_view token) {
    if (token.size() == 1) return KeyForChar(token[0]);
    if (uint16_t code = RawCode(token)) return code;
    return KeyByName(token);
}

// Ctrl+Break types no key: the keyboard handler breaks.
constexpr const char* kCtrlBreak = "Ctrl+Break";

// The lock keys switch a bit of the shift state and type nothing.
struct LockKey {
    const char* name;
    uint8_t bit;
};
constexpr LockKey kLockKeys[] = {
    {"CapsLock", machine::shift::kCapsLock},
    {"NumLock", machine::shift::kNumLock},
    {"ScrollLock", machine::shift::kScrollLock},
};

// What a PC keyboard holds down to type a character: Shift for capitals
// and the upper signs of the US keys.
uint8_t ShiftsForChar(char c) {
    constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    return (c >= 'A' && c <= 'Z') || kShifted.find(c) != std::string_view::npos
               ? machine::shift::kLeftShift
               : 0;
}

// The keys a token holds with its key: Shift+, Ctrl+ and Alt+ (the palmtop's
// Fn is a key of its own), or those of the character it types.
uint8_t ShiftsOf(std::string_view token) {
    if (token.size() == 1) return ShiftsForChar(token[0]);
    if (StartsWith(token, "Shift+")) return machine::shift::kLeftShift;
    if (StartsWith(token, "Ctrl+")) return machine::shift::kCtrl;
    if (StartsWith(token, "Alt+")) return machine::shift::kAlt;
    return 0;
}

const LockKey* FindLock(std::string_view token) {
    for (const LockKey& k : kLockKeys)
        if (SameName(token, k.name)) return &k;
    return nullptr;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

uint16_t KeyByName(std::string_view name) {
    for (const NamedKey& key : kNamedKeys)
        if (SameName(name, key.name)) return key.code;
    if (uint16_t code = FunctionKey(name)) return code;
    return ModifiedKey(name);
}

uint16_t KeyForChar(char c) {
    if (c == '\t') return 0x0F09;
    if (c < ' ' || c > '~') return 0;
    int letter = Letter(c);
    uint8_t scan = letter >= 0 ? kLetterScan[letter] : kCharScan[c - ' '];
    return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(c));
}

bool ParseKeyScript(std::string_view text, const std::string& name, std::vector<ScriptStep>* steps,
                    std::string* error) {
    std::vector<ScriptStep> out;
    int line = 1;
    bool want_shot_path = false;
    auto fail = [&](std::string_view token, const char* why) {
        *error = name + ":" + std::to_string(line) + ": " + why + " '" + std::string(token) + "'";
        return false;
    };
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        // A token runs to the next blank, line break or comment; a quoted
        // text runs to its closing quote.
        size_t start = i;
        bool quoted = c == '"';
        if (quoted) {
            size_t close = text.find_first_of("\"\n", i + 1);
            if (close == std::string_view::npos || text[close] != '"')
                return fail(text.substr(start, text.find('\n', start) - start),
                            "unterminated text");
            i = close + 1;
            if (i < text.size() && !IsBlank(text[i]) && text[i] != '\n' && text[i] != '#')
                return fail(text.substr(start, text.find_first_of(" \t\r\n", i) - start),
                            "bad token");
        } else {
            while (i < text.size() && !IsBlank(text[i]) && text[i] != '\n' && text[i] != '#')
                ++i;
        }
        std::string_view token = text.substr(start, i - start);
        std::string_view inner = quoted ? token.substr(1, token.size() - 2) : token;

        if (want_shot_path) {
            if (inner.size() < 5 || !SameName(inner.substr(inner.size() - 4), ".png"))
                return fail(token, "shot needs a FILE.png, not");
            out.push_back({ScriptStep::Kind::Shot, 0, std::string(inner)});
            want_shot_path = false;
        } else if (quoted) {
            for (char ch : inner) {
                uint16_t code = KeyForChar(ch);
                if (!code) return fail(token, "no key types a character of");
                out.push_back({ScriptStep::Kind::Key, code, {}, ShiftsForChar(ch)});
            }
        } else if (SameName(token, "shot")) {
            want_shot_path = true;
        } else if (SameName(token, kCtrlBreak)) {
            out.push_back({ScriptStep::Kind::Break, 0, {}});
        } else if (const LockKey* lock = FindLock(token)) {
            out.push_back({ScriptStep::Kind::Lock, 0, {}, lock->bit});
        } else if (uint16_t code = TokenKey(token)) {
            out.push_back({ScriptStep::Kind::Key, code, {}, ShiftsOf(token)});
        } else {
            return fail(token, "bad token");
        }
    }
    if (want_shot_path) return fail("shot", "missing FILE.png after");
    *steps = std::move(out);
    return true;
}

} // namespace front

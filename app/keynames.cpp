#include "app/keynames.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kestrel {
namespace {

constexpr uint16_t kEsc = 0x011B;

struct AppKey {
    uint8_t scan;
    const char* name;
};

// The palmtop's application keys, by scan code (the character is 0).
// 0xBA is the key the 200LX labels Memo and the 100LX Database: it shows as
// "Memo", and "Database" is accepted as a second name for it (kAliases).
constexpr AppKey kAppKeys[] = {
    {0xA4, "AppMgr"},  {0xA8, "Filer"}, {0xAA, "Macros"},   {0xAC, "Quicken"},
    {0xAE, "Setup"},   {0xB0, "Appt"},  {0xB2, "DataComm"}, {0xB4, "Phone"},
    {0xB6, "Watch"},   {0xB8, "Note"},  {0xBA, "Memo"},     {0xBC, "123"},
    {0xBF, "cc:Mail"}, {0xC0, "Calc"},  {0xC2, "DOS"},      {0xC6, "World"},
};

// Names that GetKeyVal takes besides the names GetKeyText gives.
constexpr AppKey kAliases[] = {{0xBA, "Database"}};

// Scan codes of the letters A to Z as Fn gives them; 0 where Fn with that
// letter yields no code of its own.
constexpr uint16_t kFnLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x00, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x00, 0x10, 0x00, 0x1F, 0x00, 0x16, 0x2F, 0x11, 0x2D, 0x2C, 0x00,
};
static_assert(sizeof(kFnLetters) / sizeof(kFnLetters[0]) == 26);

// A function-key family: Shift, Ctrl or Alt with F1 .. F10 on ten scan codes.
struct FKeyFamily {
    uint8_t first;
    const char* prefix;
};
constexpr FKeyFamily kFKeys[] = {{0x54, "Shift-F"}, {0x5E, "Ctrl-F"}, {0x68, "Alt-F"}};

constexpr int kMaxKeyValText = 17;

void NameScanKey(uint8_t hi, char* txt) {
    for (const FKeyFamily& fam : kFKeys)
        if (hi >= fam.first && hi < fam.first + 10) {
            std::snprintf(txt, kKeyNameSize, "%s%d", fam.prefix, hi - fam.first + 1);
            return;
        }
    if (hi == 0x73) std::strcpy(txt, "Ctrl-Left");
    if (hi == 0x74) std::strcpy(txt, "Ctrl-Right");
    if (const char* app = AppKeyName(static_cast<uint16_t>(hi << 8))) std::strcpy(txt, app);
}

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

} // namespace

const char* AppKeyName(uint16_t k) {
    if ((k & 0xFF) != 0) return nullptr;
    for (const AppKey& app : kAppKeys)
        if (app.scan == k >> 8) return app.name;
    return nullptr;
}

void GetKeyText(uint16_t k, char* txt) {
    const uint8_t lo = k & 0xFF;
    const uint8_t hi = k >> 8;
    txt[0] = '\0';
    if (k == kEsc) std::strcpy(txt, "Esc");
    if (lo > 32 && lo < 127) {
        txt[0] = static_cast<char>(lo);
        txt[1] = '\0';
    }
    if (lo > 0 && lo < 27) std::snprintf(txt, kKeyNameSize, "Ctrl-%c", lo + 64);
    if (lo == 0) NameScanKey(hi, txt);
    if (txt[0] == '\0' && lo > 127)
        for (int letter = 0; letter < 26; ++letter)
            if (kFnLetters[letter] != 0 && kFnLetters[letter] == hi) {
                std::snprintf(txt, kKeyNameSize, "Fn-%c", 'A' + letter);
                break;
            }
}

uint16_t GetKeyVal(const char* txt) {
    if (std::strlen(txt) > kMaxKeyValText) return 0;
    char name[kKeyNameSize];
    for (int i = 0; i < 256; ++i) {
        const auto code = static_cast<uint16_t>(i << 8);
        GetKeyText(code, name);
        if (name[0] != '\0' && SameName(name, txt)) return code;
    }
    for (const AppKey& alias : kAliases)
        if (SameName(alias.name, txt)) return static_cast<uint16_t>(alias.scan << 8);
    return 0;
}

} // namespace kestrel

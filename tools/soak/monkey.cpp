#include "tools/soak/monkey.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace soak {
namespace {

struct Weighted {
    const char* token;
    int weight;
};

// Moving about and confirming come most often; typed characters fill edit
// fields and answer message boxes.
constexpr Weighted kKeys[] = {
    {"Up", 8},       {"Down", 10},     {"PgUp", 2},       {"PgDn", 2},      {"Home", 2},
    {"End", 2},      {"Left", 2},      {"Right", 2},      {"Enter", 9},     {"Esc", 5},
    {"Tab", 3},      {"Shift+Tab", 1}, {"Space", 3},      {"Backspace", 2}, {"Ins", 1},
    {"Del", 1},      {"F1", 2},        {"F2", 3},         {"F3", 4},        {"F4", 2},
    {"F5", 2},       {"F6", 2},        {"F7", 4},         {"F8", 4},        {"F9", 1},
    {"F10", 3},      {"Shift+F1", 1},  {"Shift+F2", 1},   {"Shift+F3", 1},  {"Shift+F5", 1},
    {"Shift+F6", 1}, {"Shift+F7", 1},  {"Menu", 4},       {"Zoom", 1},      {"Cut", 1},
    {"Copy", 1},     {"Paste", 1},     {"Ctrl+Enter", 1}, {"Filer", 1},
};
// Characters typed one by one: letters of the menus' mnemonics among them.
constexpr std::string_view kTyped = "abcdefghijklmnopqrstuvwxyzAEINOPQSTXY0123456789.:\\%;!-_* ";
constexpr int kTypedWeight = 14;
constexpr int kAltWeight = 3;
constexpr int kCtrlWeight = 1;
// Any key code at all: keys of other keyboards, characters above 7Fh.
constexpr int kRawWeight = 2;

// The keys that reach deleting or renaming: F3 (Properties), F4, Del, the
// cut key, and the menu key (Ctrl+M too), by name or by raw code.
constexpr struct {
    std::string_view name;
    unsigned code;
} kRemoving[] = {{"F3", 0x3D00},  {"F4", 0x3E00},   {"Del", 0x5300},
                 {"Cut", 0xD400}, {"Menu", 0xC800}, {"Ctrl+M", 0x320D}};

} // namespace

std::string MonkeyKeys(uint32_t run, int count) {
    // The engine's sequence is fixed by the standard; the picks below use
    // only it, so a run number means the same keys everywhere.
    std::mt19937 random(run);
    int total = kTypedWeight + kAltWeight + kCtrlWeight + kRawWeight;
    for (const Weighted& k : kKeys)
        total += k.weight;
    std::string script = "# run " + std::to_string(run) + "\n";
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % static_cast<uint32_t>(total));
        std::string token;
        for (const Weighted& k : kKeys) {
            if (pick < k.weight) {
                token = k.token;
                break;
            }
            pick -= k.weight;
        }
        if (token.empty()) {
            const char letter = static_cast<char>('A' + random() % 26);
            if (pick < kTypedWeight) {
                token = std::string(1, kTyped[random() % kTyped.size()]);
            } else if (pick < kTypedWeight + kAltWeight) {
                token = std::string("Alt+") + letter;
            } else if (pick < kTypedWeight + kAltWeight + kCtrlWeight) {
                token = std::string("Ctrl+") + letter;
            } else {
                char raw[8];
                std::snprintf(raw, sizeof raw, "0x%04X",
                              static_cast<unsigned>(random() % 0xFFFF + 1));
                token = raw;
            }
            if (token == " ") token = "Space";
        }
        script += token;
        script += i % 16 == 15 ? '\n' : ' ';
    }
    return script + "\n";
}

int RemovingKeys(const std::string& script, size_t delivered) {
    std::istringstream in(script);
    std::string token;
    int removing = 0;
    size_t n = 0;
    while (n < delivered && in >> token) {
        if (token == "#") {
            std::getline(in, token);
            continue;
        }
        ++n;
        const unsigned code =
            token.rfind("0x", 0) == 0 ? static_cast<unsigned>(std::stoul(token, nullptr, 16)) : 0;
        for (const auto& k : kRemoving)
            if (token == k.name || code == k.code) ++removing;
    }
    return removing;
}

} // namespace soak

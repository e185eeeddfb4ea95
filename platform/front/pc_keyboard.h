// The PC keyboard of the host as the palmtop's keyboard: each key press
// becomes the 16-bit code the palmtop's BIOS gives (scan code high,
// character low), and host keys stand in for the palmtop's own keys (menu,
// zoom, cut, copy, paste, the application keys, Fn with a letter).
// Printable characters come as text (SDL_TEXTINPUT), so the host's layout
// decides what a key types.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace front {

struct HostKey {
    // Text: the key types a character, which comes as text next. Break:
    // Ctrl+Break, no key code but the keyboard's break. The last three are
    // the window's own keys.
    enum class Kind { None, Text, Key, Break, Screenshot, FullScreen, Hints };
    Kind kind = Kind::None;
    uint16_t code = 0;
    bool operator==(const HostKey&) const = default;
};

// A key-down with its modifiers (SDL_Keymod). Kind::None: the palmtop has
// no such key (a lone Shift, Ctrl+digit).
HostKey MapKeyDown(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mods);

// The shift state 0040:0017 shows for the host's modifiers (SDL_Keymod):
// Shift, Ctrl, Alt held, Caps Lock and Num Lock on; `right` which of Ctrl and
// Alt are the right ones (machine::SetShiftState).
struct ShiftState {
    uint8_t flags, right;
    bool operator==(const ShiftState&) const = default;
};
ShiftState ShiftStateOf(uint16_t mods);

// The key codes of typed text (UTF-8): ASCII with its US scan code, the
// code page's other characters with scan code 0; others are dropped.
std::vector<uint16_t> MapText(std::string_view utf8);

// The whole map, as `palmtop --keys-help` prints it.
std::string KeysHelp();

} // namespace front

// The key codes that menus and dialogs compare. They compare characters
// rather than keys: a code whose low byte (the character) is not zero is
// first reduced to that byte, so Enter is 0x0D and Esc 0x1B.
#pragma once

#include <cstdint>

inline uint16_t CharKey(uint16_t Key) {
    return (Key & 0xFF) ? Key & 0xFF : Key;
}

namespace kc {
inline constexpr uint16_t Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Esc = 0x1B, Space = 0x20;
inline constexpr uint16_t ShiftTab = 0x0F00, F9 = 0x4300, F10 = 0x4400;
inline constexpr uint16_t Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Right = 0x4D00;
inline constexpr uint16_t End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
inline constexpr uint16_t Cut = 0xD400, Copy = 0xD500, Paste = 0xD600;
} // namespace kc

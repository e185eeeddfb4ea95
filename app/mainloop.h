// Start-up, the main loop and the dispatch of key codes to the actions of
// the list mode shown.
#pragma once

#include <cstdint>

namespace kestrel {

// Key codes the loop compares.
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyF7 = 0x4100;
inline constexpr uint16_t kKeyF9 = 0x4300;
inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyMenu = 0xC800;
inline constexpr uint16_t kKeyCtrlM = 0x320D;
// The palmtop is being switched off: save what F10 would save. Typed by the
// virtual palmtop's BIOS for a program that asked for it (int 15h, AH=E0h).
inline constexpr uint16_t kKeyPowerOff = 0xFF00;

// A first argument beginning with "/": /K pushes key codes, /T shows one
// key's code; anything else is refused. Does not return.
[[noreturn]] void SpecialCall(int argc, const char* const* argv);

// Makes the launcher's own directory (of argv[0]) the current one; false
// when its drive or directory cannot be made current.
bool GoHome(const char* argv0);

// Reads keys and dispatches them until F10 (or F9) ends the loop.
void MainLoop();

// One key code through the dispatch table of the present mode.
void Dispatch();

// The whole program: start-up, loop, end. Does not return.
[[noreturn]] void KestrelMain(int argc, const char* const* argv);

} // namespace kestrel

// Key scripts: the keys a headless run types, one token after another.
//
//   Enter Esc Tab Shift+Tab Backspace Space Up Down Left Right Home End
//   PgUp PgDn Ins Del F1..F10 Shift+F1.. Ctrl+F1.. Alt+F1.. Ctrl+Enter
//   Ctrl+Left Ctrl+Right Menu Zoom Cut Copy Paste Alt+X Ctrl+X Fn+X
//   Filer AppMgr ... (the application keys)   Ctrl+Break   y   0x3B00
//   CapsLock NumLock ScrollLock   "text"   shot FILE.png
//
// Tokens are separated by blanks or line breaks; "#" starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace front {

struct ScriptStep {
    // Break: Ctrl+Break, which is no key code (machine::CtrlBreak). Lock: a
    // lock key, switched on or off with the next key.
    enum class Kind { Key, Shot, Break, Lock };
    Kind kind = Kind::Key;
    uint16_t code = 0; // Key: the code as int 16h returns it
    std::string path;  // Shot: the PNG file to write
    // Key: the Shift, Ctrl and Alt held with it, as 0040:0017 has them;
    // Lock: the lock key it switches (CapsLock, NumLock, ScrollLock).
    uint8_t shifts = 0;
    bool operator==(const ScriptStep&) const = default;
};

// The code of a named key ("Enter", "Shift+F3", "Alt+X", "Filer"); names
// ignore case. 0 when no key has that name.
uint16_t KeyByName(std::string_view name);

// The code a PC keyboard gives for a printable character or a tab; 0 when
// no key types it.
uint16_t KeyForChar(char c);

// Parses a whole script. A bad token gives false and "NAME:LINE: ..." in
// *error; nothing of the script is returned then.
bool ParseKeyScript(std::string_view text, const std::string& name, std::vector<ScriptStep>* steps,
                    std::string* error);

} // namespace front

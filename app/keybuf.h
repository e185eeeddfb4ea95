// Leaving text and keys in the BIOS keyboard buffer, where the command
// interpreter (or the next program) reads them after the launcher has ended.
#pragma once

#include <cstdint>

namespace kestrel {

// The buffer has 16 words; one always stays free to tell full from empty.
inline constexpr int kKeyBufKeys = 15;

// Replaces the buffer's contents with the characters of `cmd` (scan code
// 0); callers end it with a carriage return. Characters beyond what the
// buffer holds are dropped.
void keystuff(const char* cmd);

// Replaces the buffer's contents with the key codes of `c`, up to its 0
// word; codes beyond what the buffer holds are dropped.
void keypush(const uint16_t* c);

} // namespace kestrel

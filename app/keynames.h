// Names of hot keys, as the entry list shows them beside an entry and as a
// "#" entry names the palmtop application it starts.
#pragma once

#include <cstdint>

namespace kestrel {

// A key name has at most 10 characters ("Ctrl-Right").
inline constexpr int kKeyNameSize = 11;

// Writes the name of key code `k` into `txt` (kKeyNameSize bytes); "" when
// the key has no name.
void GetKeyText(uint16_t k, char* txt);

// The name of a palmtop application key (AppMgr, Filer, ...); null for any
// other code.
const char* AppKeyName(uint16_t k);

// The key code whose name is `txt`, compared without regard to case; 0 when
// no key of low byte 0 has that name.
uint16_t GetKeyVal(const char* txt);

} // namespace kestrel

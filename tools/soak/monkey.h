// Random keys for the launcher, as a key script: every key it reads, in
// proportions that walk all its modes, dialogs, menus and message boxes.
// A run number gives the same keys on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

// `count` keys for run number `run`, as key script text.
std::string MonkeyKeys(uint32_t run, int count);

// How many of the first `delivered` keys of a script could have asked the
// launcher to delete or rename a file (and so, change its attributes): the
// keys of those commands and the menu key, which reaches them too.
int RemovingKeys(const std::string& script, size_t delivered);

} // namespace soak

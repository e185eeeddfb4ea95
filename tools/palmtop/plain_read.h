// Reading a whole file with the plain calls: the runner starts before every
// run, and the C++ streams would set up their locales first.
#pragma once

#include <string>

namespace palmtop {

// Appends all that is left to read of `fd` to `text`; false, with errno
// set, when a read fails (what was read before stays in `text`).
bool ReadAll(int fd, std::string* text);

} // namespace palmtop

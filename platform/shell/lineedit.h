// The command line as DOS's buffered keyboard input reads it, with its
// editing keys (dos::EditLine): keys come from the BIOS keyboard (int 16h)
// and are echoed, so a line a program stuffed into the keyboard buffer
// before it ended reads as if typed.
#pragma once

#include "platform/shell/output.h"

#include <cstdint>
#include <string>

namespace shell {

// Waits for a key through int 16h, once what `out` holds is shown.
uint16_t ReadKey(Output& out);

// Reads one line of at most kMaxLine characters, without its CR. Ctrl+C
// or Ctrl+Break shows "^C" and gives an empty line. `last`, when given, is
// the template F1 and F3 copy from (the line read before), and gets the
// line read.
std::string ReadCommandLine(Output& out, std::string* last = nullptr);

} // namespace shell

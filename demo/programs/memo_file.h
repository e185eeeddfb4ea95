// The memo file: one line per memo, the date and time and the text.
#pragma once

#include "platform/dos/dos.h"

#include <string_view>

namespace memo {

// Appends "YYYY-MM-DD HH:MM  TEXT" and CR LF, creating the file.
dos::Error Append(const char* path, const dos::DateTime& when, std::string_view text);

} // namespace memo

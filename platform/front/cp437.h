// The palmtop's character set, code page 437, against the host's UTF-8:
// for typed characters and for the clipboard shared with host programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace front {

// The byte for a Unicode character: ASCII as it is, the upper half by the
// code page; false when the code page has no such character.
bool UnicodeToCp437(char32_t c, uint8_t* byte);

// Clipboard text: CR LF becomes LF on the host and back; control codes
// stay control codes. A host character the code page lacks becomes "?".
std::string Cp437ToUtf8(std::string_view palmtop_text);
std::string Utf8ToCp437(std::string_view host_text);

// Decodes one UTF-8 character at `*at` and moves past it; a broken byte
// comes back as U+FFFD.
char32_t NextUtf8(std::string_view text, size_t* at);

} // namespace front

// Hexadecimal numbers as the menu file and the /K switch write them.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrel {

// Reads a number as "%x" does: leading blanks, an optional "0x", then hex
// digits up to the first other character; the low 16 bits are kept. False
// when the text holds no number.
bool ReadHex(std::string_view text, uint16_t* value);
// The same, with 0 for a text that holds no number.
uint16_t ParseHex(std::string_view text);

} // namespace kestrel

#include "app/hexnum.h"

namespace kestrel {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool ReadHex(std::string_view text, uint16_t* value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        HexDigit(text[2]) >= 0)
        text.remove_prefix(2);
    if (text.empty() || HexDigit(text.front()) < 0) return false;
    uint32_t v = 0;
    for (; !text.empty() && HexDigit(text.front()) >= 0; text.remove_prefix(1))
        v = v << 4 | static_cast<uint32_t>(HexDigit(text.front()));
    *value = static_cast<uint16_t>(v);
    return true;
}

uint16_t ParseHex(std::string_view text) {
    uint16_t value = 0;
    return ReadHex(text, &value) ? value : 0;
}

} // namespace kestrel

// Small text helpers of the command interpreter.
#pragma once

#include "platform/dos/names.h"

#include <string>
#include <string_view>

namespace shell {

inline std::string_view TrimLeft(std::string_view s) {
    size_t at = s.find_first_not_of(" \t");
    return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

inline std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    return s.substr(0, s.find_last_not_of(" \t") + 1);
}

using dos::Upper;

inline bool SameText(std::string_view a, std::string_view b) {
    return Upper(a) == Upper(b);
}

// Splits off the first blank-separated word; *rest gets what follows it.
inline std::string_view FirstWord(std::string_view s, std::string_view* rest) {
    s = TrimLeft(s);
    size_t end = std::min(s.find_first_of(" \t"), s.size());
    *rest = s.substr(end);
    return s.substr(0, end);
}

} // namespace shell

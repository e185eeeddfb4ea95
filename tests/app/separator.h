// Menu lines written in tests: "^" stands for the field separator 01h.
#pragma once

#include <string>

inline std::string Sep(std::string s) {
    for (char& c : s)
        if (c == '^') c = '\x01';
    return s;
}

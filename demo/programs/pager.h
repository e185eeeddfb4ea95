// The text viewer's pages: a file's lines and the window of them shown.
#pragma once

#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace view {

// A text file's lines as the viewer shows them: line ends removed, tabs
// spread to the next multiple of eight columns.
dos::Error LoadText(const char* path, std::vector<std::string>* lines);

struct Pager {
    std::vector<std::string> lines;
    int page = 1; // text rows on the screen
    int top = 0;  // the first line shown

    // Moves by a key: Up and Down a line, PgUp and PgDn (or the space bar) a
    // page, Home and End to either end. False for the keys that leave: Esc,
    // F10, q.
    bool Key(uint16_t code);
    int LastTop() const;
};

} // namespace view

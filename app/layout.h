// The entry list's layouts: nine in menu mode (three groups of three fonts;
// the last six with icons), three fonts in directory and extension mode.
// What the list draws follows from these rules; the drawing is display.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

struct Layout {
    int16_t spacing;    // pixels between two rows
    int16_t maxlin;     // rows on the screen
    int16_t xoff, yoff; // text position of row 0
    uint16_t font;
    bool icons;
};
inline constexpr int kLayouts = 9;
extern const Layout kLayoutTable[kLayouts];

// The layout number, 1 to 9, of display mode `mode`.
int LayoutOf(int16_t mode);
// The display mode after SetDisplay(offset): 1 the next font, 3 the next
// layout group (menu mode), 0 the same.
int16_t NextMode(int16_t mode, int16_t offset);

// Pointer characters.
inline constexpr char kPtrDefault = 0x10; // a program, a file, an extension
inline constexpr char kPtrList = 0x12;    // an entry that opens another list
inline constexpr char kPtrEmpty = 0x0F;   // a menu entry that does nothing
// The pointer for `entry` in the present mode (a menu entry's program is
// expected in upper case).
char PointerOf(int entry);

// Where a move of the selection by `delta` goes: nothing, a pointer move
// within the screen, or a scroll that keeps the pointer's row.
enum class Move { None, Pointer, Scroll };
Move PlanMove(int16_t delta, int16_t maxlin, int16_t* new_sel, int16_t* new_top);

// The files tried in turn for a menu entry's icon.
std::vector<std::string> IconFiles(int entry);

} // namespace kestrel

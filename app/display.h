// Drawing the entry list between the title line and the function-key bar:
// rows, the selection pointer, scrolling, icons and the layouts.
#pragma once

#include <cstdint>

namespace kestrel {

// The present layout (set by SetDisplay only).
extern int16_t spacing, maxlin, xoff, yoff;
extern uint16_t font;
extern int16_t Cwidth; // pixel width of "X" in font

// 0 re-applies the layout, 1 selects the next font (zoom key), 3 the next
// layout group (F8 in menu mode); redraws the list and the pointer.
void SetDisplay(int16_t offset);
// SetDisplay for a list that is drawn again at once: the layout, the first
// row shown and the pointer's row are set as drawing sets them (the
// selected entry's program in upper case too); the screen is left alone.
void SetLayout(int16_t offset);
// -1 redraws every row; an entry index redraws that entry when it is shown.
void PrintItems(int16_t which);
// Draws the pointer at the selected row and removes it from the last one.
void ShowSel();
// Moves the selection by `delta` entries, scrolling when needed.
void MovePtr(int16_t delta);
// The icon of entry `s` for the row at y `ps`, or a cleared icon cell.
void DispIcon(int16_t s, int16_t ps);

} // namespace kestrel

// Reading and writing the list of the present mode, with what the user is
// shown about it: the function-key labels, the title and the messages.
#pragma once

namespace kestrel {

// Reads the list of the present mode into the table (replacing all of it),
// sets the function-key labels, the title, sel and top, and draws the list.
void ReadItems();
// ReadItems for a list that is drawn again at once, as at the start with a
// selection given: a menu or an extension table read is laid out, not drawn.
void ReadItemsToRedraw();
// Writes the table to datafile in the format of the mode; clears modified
// on success and leaves it set, after a message, when the file cannot be
// written. A directory listing is never written.
void WriteItems();
// Asks for a new name of the menu file (Shift+F6).
void SetFilename();

} // namespace kestrel

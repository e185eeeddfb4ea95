// Directory mode: the launcher as a small file explorer. The table holds
// the names of one directory with their size, date, time and attributes;
// files can be deleted, renamed and given other attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrel {

// The five-character attribute text of DOS attributes: "d", "r", "h", "s"
// and "a" for directory, read only, hidden, system and archive, "." where
// a bit is clear. `l` holds six bytes.
void GenAttrib(int16_t attrib, char* l);

// The listing of datafile (a directory path ending with "\"), as ReadItems
// reads it; `before` is the selection before the call. Coming from menu
// mode it remembers the menu to return to. A directory that cannot be
// listed leads back to that menu.
void ReadDirectory(int16_t before);

// F7 in menu mode: the listing of the selected entry's directory, with the
// entry's program file selected when it lies there.
void JumpDir();
// F7 in directory and extension mode: back to the menu, in its layout
// group with the font last chosen.
void ReturnMenu();
// F4, Del and the cut key in directory mode: deletes the selected file or
// empty directory, after asking.
void DeleteFile();
// F3 in directory mode: the Properties dialog, which renames the selected
// entry and changes its attributes.
void EditProps();

// Whether `path` fits a text buffer of `size` bytes; when it does not the
// user is told under `caption`, so that it is refused rather than cut into
// the name of another file.
bool PathFits(std::string_view path, size_t size, const char* caption);

} // namespace kestrel

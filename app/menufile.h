// The two list files: the menu file (title line, then one entry per line,
// fields separated by the byte 01h, numbers in lower-case hexadecimal) and
// the extension table "KST_EXT.DAT" (one "EXT=command" per line).
#pragma once

#include "app/entries.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrel {

// A line of the extension table holds at most 78 characters before its line
// break. Menu lines are read up to the longest the launcher writes (three
// full texts, two four-digit numbers, four separators), so an entry it saved
// comes back whole; the rest of a longer hand-written line is dropped.
inline constexpr size_t kMaxLine = 78;
inline constexpr size_t kMaxMenuLine = 3 * (kTextSize - 1) + 2 * 4 + 4;

// Reads menu file `name` into the table: ftitle, title, f_def and the
// entries; the entry whose directory and program lead back to lastfile
// becomes sel, else the first. False when the file cannot be opened
// (ftitle is then "no title" and the table empty).
bool LoadMenu(const char* name);
// Reads the extension table `name` into the table; false when it cannot be
// opened (the table is then empty).
bool LoadExtTable(const char* name);

// Writes the table in the format of the file; false when the file cannot be
// created or written.
bool SaveMenu(const char* name);
bool SaveExtTable(const char* name);

// The screen's title line: " Kestrel V1.3 - " and `text`, cut to fit.
void SetTitle(std::string_view text);

// Orders the entries by title, byte by byte; sel follows its entry.
void SortItems();

} // namespace kestrel

// The launcher's one list and its list-wide state. The same table holds a
// menu, a directory listing or the extension table, whichever is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr int kSlots = 101;    // entries 0 .. 100
inline constexpr int kTextSize = 30;  // an entry text holds 29 characters
inline constexpr int kLongName = 80;  // datafile, lastfile, old_file, ftitle, title, blank
inline constexpr int kShortName = 60; // batchfile

// Entry i is slot i of each array.
extern char t[kSlots][kTextSize]; // title; file name; extension
extern char p[kSlots][kTextSize]; // program; attribute text; DOS command
extern char d[kSlots][kTextSize]; // directory; size, date and time
extern uint16_t k[kSlots];        // hot key code, 0 for none
extern int16_t f[kSlots];         // settings word

extern int16_t items;    // index of the last entry, -1 when empty
extern int16_t sel;      // selected entry, -1 when none
extern int16_t top;      // first entry shown
extern int16_t modified; // 1 when the list differs from its file

extern char datafile[kLongName]; // menu file, directory path ending in "\" or the extension table
// The list shown before, to pre-select the entry leading to it. It takes
// datafile's text (a directory to go back to, or the menu file), so it is
// as long: a cut path would lead to another directory.
extern char lastfile[kLongName];
extern char ftitle[kLongName]; // the menu's own title
extern char title[kLongName];  // the screen's title line
extern int16_t f_def;          // the menu's default settings word
extern int16_t sep;            // menu file field separator, 01h

// 1..9 menu mode (layout), -1..-3 directory mode, -11..-13 extension mode.
extern int16_t dispmode;
extern uint16_t key; // the key code being processed

extern char old_file[kLongName]; // menu to go back to from directory mode
extern int16_t old_mode;
extern int16_t old_sel;

// The launcher's own DOS path; it holds DOS's longest path, so the launch
// batch file never returns to a cut one.
extern char exefile[kLongName];
extern char batchfile[kShortName]; // "ksexe.bat" or "ksex1.bat"
extern char blank[kLongName];      // spaces that wipe a list row

// The one-entry clipboard.
extern char t_clp[kTextSize], p_clp[kTextSize], d_clp[kTextSize];
extern uint16_t k_clp;
extern int16_t f_clp;

// Settings word.
inline constexpr int16_t kFlagDisplay = 0x000F;
inline constexpr int16_t kFlagLightSleep = 0x0040;
inline constexpr int kSerialShift = 7;
inline constexpr int16_t kFlagSerial = 0x0180;
inline constexpr int16_t kFlagSpark = 0x0200;

inline constexpr char kTitlePrefix[] = " Kestrel V1.3 - ";
inline constexpr char kExtFile[] = "KST_EXT.DAT";
inline constexpr char kDefaultMenu[] = "menu.dat";

// Fills blank with `len` spaces (at most 79).
void InitBlank(int16_t len);
// 1 in directory mode, else 0.
int16_t filemode();
// Menu mode: dispmode 1 .. 9.
inline bool menumode() {
    return dispmode > 0;
}
inline bool extmode() {
    return dispmode < -10;
}

// Copies `src` into a fixed text buffer, cut to fit: no field ever runs
// into its neighbour.
template <size_t N> void CopyText(char (&dst)[N], std::string_view src) {
    const size_t n = src.size() < N - 1 ? src.size() : N - 1;
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// A file name in a directory: "\" between them unless the directory is
// empty or already ends with one.
std::string JoinPath(std::string_view dir, std::string_view name);

// Upper or lower case of the DOS character set's ASCII letters, in place.
void UpperCase(char* s);
void LowerCase(char* s);

} // namespace kestrel

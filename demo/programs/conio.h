// The console of the demo programs, as a DOS compiler's conio offers it:
// keys from the BIOS keyboard (int 16h), text and ANSI.SYS cursor moves on
// standard output, the screen size of the palmtop's text mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace conio {

inline constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kUp = 0x4800,
                          kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kPgUp = 0x4900,
                          kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00, kF10 = 0x4400;

struct Size {
    int cols, rows;
};

// The columns and lines of the text mode the zoom byte (0040:9F) names.
Size ScreenSize();

// Waits for a key; what was written before shows first.
uint16_t GetKey();

void Put(std::string_view text);
void ClearScreen();
// Row and column from 0; the rest of the line is blanked.
void StartLine(int row);

// Cuts a text to a width; "" for widths below 1.
std::string Fit(std::string_view text, int width);

} // namespace conio

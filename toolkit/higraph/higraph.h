// Drawing built on the primitives: lines, rectangles, block operations and
// scrolling; icon files; the screen frame (title line with date and time,
// function-key bar) and the date and time formats of the Setup application.
#pragma once

#include "toolkit/lograph/lograph.h"

#include <cstdint>
#include <ctime>

// ---- Lines, rectangles and blocks -------------------------------------------

// Fill styles of Rectangle: outline with the line type, solid, the mask.
inline constexpr int FS_OUTLINE = 0;
inline constexpr int FS_SOLID = 1;
inline constexpr int FS_PATTERN = 2;

void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2, int FillStyle);
// Inverts the block; leaves rule 0 and colour 1 in force.
void RevBlock(int x1, int y1, int x2, int y2);
// Fills the block with color; leaves rule 0 and colour 1 in force.
void ClrBlock(int x1, int y1, int x2, int y2, int color);
// Moves the rectangle's contents by Distance pixels (Direction 2 up, 3
// down) and fills the vacated strip with Color.
void Scroll(int Direction, int Distance, int Color, int x1, int y1, int x2, int y2);

// ---- Icon files --------------------------------------------------------------

// The image in an icon file (".ICN": exactly one image, header fields
// 16-bit little-endian), in a new PalMalloc block; null when the file is
// missing, unreadable, empty, shorter than its header announces, or of 64 KiB
// or more.
IMGHDR* LoadImg(const char* Name);
// The same from a DOS file handle open for reading, read from where it is.
IMGHDR* ReadImg(int Handle);

// ---- Screen frame ----------------------------------------------------------

// Ten labels, F1 first; a null label leaves its box empty.
void ShowFKeys(const char* const* pKeys);
// The dark title line with the title, and pTime (when given) at the right.
void ShowTopLine(const char* pTitle, const char* pTime);
// The title line with the date and time, drawn when the second has changed
// or ForceUpdate is non-zero.
void ShowTopTime(const char* pTitle, int ForceUpdate);

// ---- Date and time formats -----------------------------------------------

// The three bytes at offset 12 of the Setup application's settings file.
struct TIMESETUP {
    uint8_t DateFmt; // index into DateFmtTbl
    uint8_t Filler;
    uint8_t TimeFmt; // index into TimeFmtTbl
};

extern TIMESETUP TimeSetup;
extern uint8_t GotSetup;
extern const char* const pSetupFileName;
extern const char MonthNames[];
extern const uint16_t DateFmtTbl[11];
extern const uint32_t TimeFmtTbl[10];
extern int32_t PrevTime;

void ReadSetup();
// DateStr holds at least 10 bytes, TimeStr at least 12.
char* FormatDate(char* DateStr, const std::tm* pTm);
char* FormatTime(char* TimeStr, const std::tm* pTm);

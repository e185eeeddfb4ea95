// The text modes of the palmtop's display: the zoom code (0040:9F, set by
// int 10h AH=D0h) gives the columns and lines DOS programs get, the video
// mode (0040:49) how attributes look. The text screen keeps 80 x 25 cells;
// a smaller mode uses its top left corner. Programs may read the table too:
// it holds no state of the machine.
#pragma once

#include <cstdint>

namespace machine {

enum class TextLook : uint8_t { Cga, BlackWhite, Mda };

struct TextMode {
    uint8_t zoom;
    uint8_t cols, rows;
};

inline constexpr TextMode kTextModes[] = {
    {0x80, 64, 18}, {0x81, 64, 18}, {0x82, 40, 25}, {0x83, 40, 25}, {0x84, 40, 16},
    {0x85, 40, 16}, {0x02, 80, 25}, {0x03, 80, 25}, {0x07, 40, 16}, {0x21, 80, 25},
};

inline constexpr uint8_t kVideoCga4 = 4;     // CGA 320 x 200, four colours
inline constexpr uint8_t kVideoCga4Grey = 5; // the same, the colour burst off
inline constexpr uint8_t kVideoBlackWhite = 2;
inline constexpr uint8_t kVideoCga = 3;
inline constexpr uint8_t kVideoMda = 7;
inline constexpr uint8_t kVideoGraphics = 6;

// The cursor a mode starts with, lines 6 and 7 of CGA's 8 (0040:0060).
inline constexpr uint16_t kCursorUnderline = 0x0607;

// The modes of the PC BIOS for CGA and MDA, 00h to 07h: the display can
// show no others, and setting one leaves the mode as it was.
constexpr bool KnownVideoMode(uint8_t mode) {
    return mode <= kVideoMda;
}

// The graphics modes of the palmtop: CGA's 320 x 200 in four colours (4,
// 5) and 640 x 200 (6), both over the same 16,000 bytes at B800h.
constexpr bool GraphicsMode(uint8_t mode) {
    return mode >= kVideoCga4 && mode <= kVideoGraphics;
}
constexpr bool FourColourMode(uint8_t mode) {
    return mode == kVideoCga4 || mode == kVideoCga4Grey;
}

// A zoom code the table lacks shows the full 80 x 25.
constexpr TextMode TextModeFor(uint8_t zoom) {
    for (const TextMode& m : kTextModes)
        if (m.zoom == zoom) return m;
    return {zoom, 80, 25};
}

// Any mode but black-and-white and MDA looks like CGA, the palmtop's own.
constexpr TextLook LookFor(uint8_t video_mode) {
    return video_mode == kVideoBlackWhite ? TextLook::BlackWhite
           : video_mode == kVideoMda      ? TextLook::Mda
                                          : TextLook::Cga;
}

} // namespace machine

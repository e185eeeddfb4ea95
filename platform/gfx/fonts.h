// The three fonts of the graphics services and the far addresses under
// which function 10h hands them out and function 11h takes them back.
#pragma once

#include <cstdint>

namespace gfx {

struct Font {
    uint16_t id;      // (cell width << 8) | cell height
    uint16_t segment; // of the font's address; the offset is kFontOffset
    int width, height;
    const uint16_t* rows; // height words per code, bit 15 the leftmost pixel
};

// The offset part of every font address: the presence test expects it.
inline constexpr uint16_t kFontOffset = 0x0008;
inline constexpr uint16_t kDefaultFont = 0x0A0B;
inline constexpr int kFontCodes = 256;

// Where the fonts lie in a DOS program's memory: from segment E000h on,
// each at its segment and kFontOffset, its rows as `rows` holds them (one
// little-endian word a pixel row, 256 codes). Nothing else lives there.
inline constexpr uint32_t kFontsStart = 0xE0000;
inline constexpr uint32_t kFontsEnd = 0xE6000;

// The bytes of one font's rows.
inline constexpr uint32_t FontBytes(const Font& f) {
    return static_cast<uint32_t>(kFontCodes * f.height * 2);
}

// Every font, in order of their segments.
const Font* Fonts(int* count);

// The font with this id, or null.
const Font* FindFont(uint16_t id);
// The font at this far address, or null when no font lives there.
const Font* FontAt(uint16_t segment, uint16_t offset);

} // namespace gfx

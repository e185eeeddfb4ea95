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

// The font with this id, or null.
const Font* FindFont(uint16_t id);
// The font at this far address, or null when no font lives there.
const Font* FontAt(uint16_t segment, uint16_t offset);

} // namespace gfx

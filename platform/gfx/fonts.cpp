#include "platform/gfx/fonts.h"

#include "platform/gfx/font_glyphs.h"

namespace gfx {
namespace {

// Segments in the upper memory area, where the palmtop keeps its ROM fonts.
constexpr Font kFonts[] = {
    {0x0808, 0xE000, 8, 8, &kGlyphs8x8[0][0]},
    {0x0A0B, 0xE100, 10, 11, &kGlyphs10x11[0][0]},
    {0x100C, 0xE200, 16, 12, &kGlyphs16x12[0][0]},
};

constexpr bool CellsMatchIds() {
    for (const Font& f : kFonts)
        if (f.id != (f.width << 8 | f.height) || f.width > 16) return false;
    return true;
}
static_assert(CellsMatchIds());

} // namespace

const Font* FindFont(uint16_t id) {
    for (const Font& f : kFonts)
        if (f.id == id) return &f;
    return nullptr;
}

const Font* FontAt(uint16_t segment, uint16_t offset) {
    if (offset != kFontOffset) return nullptr;
    for (const Font& f : kFonts)
        if (f.segment == segment) return &f;
    return nullptr;
}

} // namespace gfx

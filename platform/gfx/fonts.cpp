#include "platform/gfx/fonts.h"

#include "platform/gfx/font_glyphs.h"

#include <iterator>

namespace gfx {
namespace {

// Segments in the upper memory area, where the palmtop keeps its ROM fonts,
// 8 KiB apart so that each font's rows fit before the next.
constexpr Font kFonts[] = {
    {0x0808, 0xE000, 8, 8, &kGlyphs8x8[0][0]},
    {0x0A0B, 0xE200, 10, 11, &kGlyphs10x11[0][0]},
    {0x100C, 0xE400, 16, 12, &kGlyphs16x12[0][0]},
};

constexpr bool FontsFitTheirPlace() {
    uint32_t end = kFontsStart;
    for (const Font& f : kFonts) {
        const uint32_t start = f.segment * 16u + kFontOffset;
        if (start < end) return false;
        end = start + FontBytes(f);
    }
    return end <= kFontsEnd;
}
static_assert(FontsFitTheirPlace());

constexpr bool CellsMatchIds() {
    for (const Font& f : kFonts)
        if (f.id != (f.width << 8 | f.height) || f.width > 16) return false;
    return true;
}
static_assert(CellsMatchIds());

} // namespace

const Font* Fonts(int* count) {
    *count = static_cast<int>(std::size(kFonts));
    return kFonts;
}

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

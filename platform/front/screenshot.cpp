#include "platform/front/screenshot.h"

#include "platform/front/png.h"
#include "platform/gfx/fonts.h"

#include <cassert>
#include <cerrno>
#include <cstring>

namespace front {
namespace {

constexpr uint8_t kGraphicsMode = 0x06;
constexpr uint16_t kTextFont = 0x0808;
constexpr int kCell = 8;

static_assert(machine::kTextCols * kCell == gfx::kWidth);
static_assert(machine::kTextRows * kCell == gfx::kHeight);

} // namespace

void ScreenPlane(const machine::Image& image, gfx::Plane* plane) {
    if (image.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode] == kGraphicsMode) {
        *plane = image.plane;
        return;
    }
    const gfx::Font* font = gfx::FindFont(kTextFont);
    assert(font && font->width == kCell && font->height == kCell);
    for (int row = 0; row < machine::kTextRows; ++row)
        for (int col = 0; col < machine::kTextCols; ++col) {
            uint8_t ch = image.text.cells[row][col] & 0xFF;
            const uint16_t* glyph = font->rows + ch * kCell;
            // Glyph rows keep the leftmost pixel in bit 15; a cell is one byte.
            for (int y = 0; y < kCell; ++y)
                plane->rows[row * kCell + y][col] = static_cast<uint8_t>(glyph[y] >> 8);
        }
}

bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error) {
    gfx::Plane plane;
    ScreenPlane(image, &plane);
    errno = 0;
    if (WritePng(plane, path)) return true;
    *error = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
    return false;
}

} // namespace front

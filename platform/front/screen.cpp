#include "platform/front/screen.h"

#include "platform/gfx/fonts.h"

#include <cstring>

namespace front {
namespace {

using machine::TextLook;

// The font each text mode uses to fill the 640 x 200 display; 40 x 25
// stretches the 8 x 8 font to double width.
struct TextFace {
    uint8_t cols, rows;
    uint16_t font;
    int x_scale;
};

constexpr TextFace kFaces[] = {
    {80, 25, 0x0808, 1},
    {64, 18, 0x0A0B, 1},
    {40, 25, 0x0808, 2},
    {40, 16, 0x100C, 1},
};

constexpr bool ModesFitTheCells() {
    for (const machine::TextMode& m : machine::kTextModes)
        if (m.cols > machine::kTextCols || m.rows > machine::kTextRows) return false;
    return true;
}
static_assert(ModesFitTheCells());

constexpr bool FacesFitTheDisplay() {
    for (const TextFace& f : kFaces)
        if (f.cols * (f.font >> 8) * f.x_scale != gfx::kWidth ||
            f.rows * (f.font & 0xFF) > gfx::kHeight)
            return false;
    return true;
}
static_assert(FacesFitTheDisplay());

const TextFace& FaceFor(const machine::TextMode& mode) {
    for (const TextFace& f : kFaces)
        if (f.cols == mode.cols && f.rows == mode.rows) return f;
    return kFaces[0];
}

// The brightness of the sixteen CGA colours, 0 to 255 (ITU-R 601 weights
// of the CGA's red, green and blue levels).
constexpr uint8_t kCgaBrightness[16] = {0,  19,  99,  118, 57,  76,  87,  170,
                                        85, 104, 184, 203, 142, 161, 231, 255};

void Plot(gfx::Plane& p, int x, int y, bool dark) {
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (dark)
        p.rows[y][x >> 3] |= bit;
    else
        p.rows[y][x >> 3] &= static_cast<uint8_t>(~bit);
}

void DrawCell(gfx::Plane& p, const gfx::Font& font, int x_scale, int left, int top, uint16_t cell,
              CellStyle style, bool cursor) {
    const uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
    const uint16_t* glyph = font.rows + static_cast<size_t>(ch) * font.height;
    for (int r = 0; r < font.height; ++r) {
        uint16_t bits = style.hidden ? 0 : glyph[r];
        if (style.bold) bits |= bits >> 1;
        if (style.underline && r == font.height - 1) bits = 0xFFFF;
        // The cursor is the bottom two lines of its cell, shown inverted.
        bool flip = style.inverse != (cursor && r >= font.height - 2);
        for (int c = 0; c < font.width; ++c) {
            bool dark = (bits & (0x8000 >> c)) != 0;
            for (int s = 0; s < x_scale; ++s)
                Plot(p, left + (c * x_scale + s), top + r, dark != flip);
        }
    }
}

} // namespace

CellStyle StyleOf(TextLook look, uint8_t attribute) {
    const int fg = attribute & 0x0F, bg = attribute >> 4 & 0x07;
    CellStyle s;
    switch (look) {
    case TextLook::Cga:
        // The display has two colours: of the character and its background,
        // the brighter one is drawn dark, as light is drawn on a CRT.
        s.hidden = fg == bg;
        s.inverse = kCgaBrightness[bg] > kCgaBrightness[fg];
        s.bold = fg >= 8 && !s.inverse;
        break;
    case TextLook::BlackWhite:
        // Without colours only "background or not" is left: any background
        // colour is a dark cell.
        s.hidden = (fg & 7) == bg;
        s.inverse = bg != 0;
        s.bold = fg >= 8;
        break;
    case TextLook::Mda:
        // The monochrome adapter's attributes: 00h, 08h, 80h and 88h hide,
        // 70h reverses, foreground 1 underlines, bit 3 brightens.
        s.hidden = (attribute & 0x77) == 0;
        s.inverse = (attribute & 0x77) == 0x70;
        s.underline = !s.inverse && (attribute & 0x07) == 1;
        s.bold = (attribute & 0x08) != 0 && !s.hidden;
        break;
    }
    return s;
}

namespace {

// Modes 4 and 5: the plane's bytes hold four pixels of two bits each, the
// leftmost in the top bits.
uint8_t FourColourShade(const gfx::Plane& plane, int x, int y) {
    const int pixel = x / 2;
    return static_cast<uint8_t>(plane.rows[y][pixel / 4] >> (6 - pixel % 4 * 2) & 3);
}

bool FourColour(const machine::Image& image) {
    return machine::FourColourMode(image.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode]);
}

} // namespace

void RenderScreen(const machine::Image& image, bool cursor, gfx::Plane* out) {
    const uint8_t video_mode = image.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode];
    if (FourColour(image)) {
        std::memset(out, 0, sizeof *out);
        for (int y = 0; y < gfx::kHeight; ++y)
            for (int x = 0; x < gfx::kWidth; ++x)
                Plot(*out, x, y, FourColourShade(image.plane, x, y) >= kShades / 2);
        return;
    }
    if (video_mode == machine::kVideoGraphics) {
        std::memcpy(out, &image.plane, sizeof *out);
        return;
    }
    std::memset(out, 0, sizeof *out);
    const machine::TextMode mode =
        machine::TextModeFor(image.low[machine::kBiosSeg * 16 + machine::bda::kZoom]);
    const TextLook look = machine::LookFor(video_mode);
    const TextFace& face = FaceFor(mode);
    const gfx::Font* font = gfx::FindFont(face.font);
    const int cell_w = font->width * face.x_scale, cell_h = font->height;
    const int top = (gfx::kHeight - face.rows * cell_h) / 2;
    for (int row = 0; row < face.rows; ++row)
        for (int col = 0; col < face.cols; ++col) {
            const uint16_t cell = image.text.cells[row][col];
            DrawCell(*out, *font, face.x_scale, col * cell_w, top + row * cell_h, cell,
                     StyleOf(look, static_cast<uint8_t>(cell >> 8)),
                     cursor && row == image.text.row && col == image.text.col);
        }
}

void RenderShades(const machine::Image& image, bool cursor, Shades* out) {
    if (FourColour(image)) {
        for (int y = 0; y < gfx::kHeight; ++y)
            for (int x = 0; x < gfx::kWidth; ++x)
                out->px[y][x] = FourColourShade(image.plane, x, y);
        return;
    }
    gfx::Plane plane;
    RenderScreen(image, cursor, &plane);
    for (int y = 0; y < gfx::kHeight; ++y)
        for (int x = 0; x < gfx::kWidth; ++x)
            out->px[y][x] = plane.rows[y][x >> 3] & (0x80 >> (x & 7)) ? kShades - 1 : 0;
}

std::string ScreenName(const machine::Image& image) {
    // Graphics (mode 6) is a CGA mode; the zoom still names the text mode
    // the display returns to.
    const uint8_t video_mode = image.low[machine::kBiosSeg * 16 + machine::bda::kVideoMode];
    const machine::TextMode mode =
        machine::TextModeFor(image.low[machine::kBiosSeg * 16 + machine::bda::kZoom]);
    const char* look = "CGA";
    switch (machine::LookFor(video_mode)) {
    case TextLook::Cga: break;
    case TextLook::BlackWhite: look = "b/w"; break;
    case TextLook::Mda: look = "MDA"; break;
    }
    return std::string(look) + " " + std::to_string(mode.cols) + "x" + std::to_string(mode.rows);
}

} // namespace front

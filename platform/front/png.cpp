#include "platform/front/png.h"

#include <png.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <functional>
#include <vector>

namespace front {
namespace {

struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

// Writes a palette picture of `width` x `height` at `depth` bits a pixel;
// `row(y)` gives the bytes of row y. False when the file cannot be written.
bool WritePalettePng(const std::string& path, int width, int height, int depth,
                     const png_color* palette, int colours,
                     const std::function<const png_byte*(int y)>& row) {
    File file{std::fopen(path.c_str(), "wb")};
    if (!file.f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.f) == 0 && !std::ferror(file.f);
}

} // namespace

bool WritePng(const gfx::Plane& plane, const std::string& path, int scale, const Colours& colours) {
    if (scale < 1) scale = 1;
    const int width = gfx::kWidth * scale;
    std::vector<png_byte> row((width + 7) / 8);
    // Colour 0 is a light pixel, colour 1 a dark one.
    const png_color palette[2] = {{colours.light[0], colours.light[1], colours.light[2]},
                                  {colours.dark[0], colours.dark[1], colours.dark[2]}};
    return WritePalettePng(path, width, gfx::kHeight * scale, 1, palette, 2, [&](int y) {
        // One bit per pixel with the top bit leftmost: the plane's own layout;
        // each of the plane's rows is `scale` rows of the picture.
        if (y % scale == 0) {
            const int plane_y = y / scale;
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x) {
                const int sx = x / scale;
                if (plane.rows[plane_y][sx >> 3] & (0x80 >> (sx & 7)))
                    row[x >> 3] |= 0x80 >> (x & 7);
            }
        }
        return row.data();
    });
}

bool WritePngLevels(const uint8_t* pixels, int width, int height, int levels,
                    const std::string& path, const Colours& colours) {
    assert(levels >= 2 && levels <= 16);
    png_color palette[16];
    for (int i = 0; i < levels; ++i) {
        auto mix = [&](int c) {
            return static_cast<png_byte>(colours.light[c] +
                                         (colours.dark[c] - colours.light[c]) * i / (levels - 1));
        };
        palette[i] = {mix(0), mix(1), mix(2)};
    }
    return WritePalettePng(path, width, height, 8, palette, levels, [&](int y) {
        return pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    });
}

} // namespace front

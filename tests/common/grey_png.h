// A screenshot read back for a test: one grey byte a pixel, 0 black to 255
// white, rows top first.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

struct GreyPng {
    int width = 0, height = 0;
    std::vector<uint8_t> grey; // empty when the file cannot be read

    uint8_t At(int x, int y) const {
        return grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool Dark(int x, int y) const { return At(x, y) < 128; }
};

inline GreyPng ReadGreyPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
    return {static_cast<int>(image.width), static_cast<int>(image.height), std::move(grey)};
}

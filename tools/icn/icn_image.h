// The palmtop's monochrome image, as an ".ICN" file holds it: a header of
// four little-endian words (planes 1, bits 1, width, depth), then the rows,
// top first, (width + 7) / 8 bytes each, the leftmost pixel in the most
// significant bit, a set bit a dark pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icn {

// One byte per pixel, rows top first: 1 dark, 0 light.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline constexpr int kHeaderSize = 8;
// The largest side the 16-bit header fields can carry.
inline constexpr int kMaxSide = 0x7FFF;

inline size_t IcnSize(int width, int height) {
    return kHeaderSize + static_cast<size_t>(height) * ((width + 7) / 8);
}

std::vector<uint8_t> EncodeIcn(const Bitmap& bitmap);

// Refuses, with a reason, anything but exactly one 1-plane 1-bit image of
// the length its header announces.
bool DecodeIcn(const std::vector<uint8_t>& bytes, Bitmap* bitmap, std::string* error);

} // namespace icn

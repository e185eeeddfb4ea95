#include "tools/icn/icn_image.h"

namespace icn {
namespace {

void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
}

int GetWord(const std::vector<uint8_t>& in, size_t at) {
    return static_cast<int16_t>(in[at] | in[at + 1] << 8);
}

} // namespace

std::vector<uint8_t> EncodeIcn(const Bitmap& bitmap) {
    std::vector<uint8_t> out;
    out.reserve(IcnSize(bitmap.width, bitmap.height));
    PutWord(out, 1);
    PutWord(out, 1);
    PutWord(out, bitmap.width);
    PutWord(out, bitmap.height);
    const int row_bytes = (bitmap.width + 7) / 8;
    for (int y = 0; y < bitmap.height; ++y)
        for (int b = 0; b < row_bytes; ++b) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                int x = b * 8 + bit;
                if (x < bitmap.width && bitmap.At(x, y)) byte |= 0x80 >> bit;
            }
            out.push_back(byte);
        }
    return out;
}

bool DecodeIcn(const std::vector<uint8_t>& bytes, Bitmap* bitmap, std::string* error) {
    if (bytes.size() < kHeaderSize) {
        *error = "too short for an icon header";
        return false;
    }
    const int planes = GetWord(bytes, 0), bits = GetWord(bytes, 2);
    const int width = GetWord(bytes, 4), height = GetWord(bytes, 6);
    if (planes != 1 || bits != 1) {
        *error = "not a one-plane, one-bit image";
        return false;
    }
    if (width <= 0 || height <= 0) {
        *error = "no pixels: width " + std::to_string(width) + ", depth " + std::to_string(height);
        return false;
    }
    if (bytes.size() != IcnSize(width, height)) {
        *error = "a " + std::to_string(width) + " x " + std::to_string(height) + " icon takes " +
                 std::to_string(IcnSize(width, height)) + " bytes, the file has " +
                 std::to_string(bytes.size());
        return false;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
    const int row_bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->At(x, y) = bytes[kHeaderSize + y * row_bytes + x / 8] >> (7 - x % 8) & 1;
    return true;
}

} // namespace icn

#include "tools/icn/png_bitmap.h"

#include <png.h>

#include <cstring>

namespace icn {
namespace {

constexpr uint8_t kDarkBelow = 128;
constexpr uint8_t kOpaqueFrom = 128;

} // namespace

bool IsPng(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool ReadPngBitmap(const std::string& path, Bitmap* bitmap, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = image.message;
        return false;
    }
    if (image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        *error = "larger than an icon header can describe";
        return false;
    }
    image.format = PNG_FORMAT_GA;
    std::vector<uint8_t> ga(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, ga.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    bitmap->width = static_cast<int>(image.width);
    bitmap->height = static_cast<int>(image.height);
    bitmap->pixels.resize(ga.size() / 2);
    for (size_t i = 0; i < bitmap->pixels.size(); ++i)
        bitmap->pixels[i] = ga[2 * i] < kDarkBelow && ga[2 * i + 1] >= kOpaqueFrom;
    return true;
}

bool WritePngBitmap(const std::string& path, const Bitmap& bitmap, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(bitmap.pixels.size());
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = bitmap.pixels[i] ? 0 : 255;
    if (!png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr)) {
        *error = image.message;
        return false;
    }
    return true;
}

} // namespace icn

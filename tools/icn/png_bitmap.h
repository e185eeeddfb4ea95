// Bitmaps to and from PNG files, for the icon converter. Any PNG is read:
// a pixel is dark when its grey value is below half and it is not mostly
// transparent. Written PNGs are 8-bit grey, dark pixels black.
#pragma once

#include "tools/icn/icn_image.h"

#include <string>

namespace icn {

// Whether a file's bytes begin with the PNG signature.
bool IsPng(const std::vector<uint8_t>& bytes);

bool ReadPngBitmap(const std::string& path, Bitmap* bitmap, std::string* error);
bool WritePngBitmap(const std::string& path, const Bitmap& bitmap, std::string* error);

} // namespace icn

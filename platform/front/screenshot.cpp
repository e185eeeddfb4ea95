#include "platform/front/screenshot.h"

#include "platform/front/png.h"
#include "platform/front/screen.h"

#include <cerrno>
#include <cstring>

namespace front {

bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error,
                const Colours& colours) {
    static Shades shades; // 128,000 bytes: not on the stack
    RenderShades(image, false, &shades);
    errno = 0;
    if (WritePngLevels(&shades.px[0][0], gfx::kWidth, gfx::kHeight, kShades, path, colours))
        return true;
    *error = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
    return false;
}

const Colours* ShotLook(const std::string& name) {
    if (name == "bw") return &kBlackOnWhite;
    if (name == "lcd") return &kLcd;
    return nullptr;
}

} // namespace front

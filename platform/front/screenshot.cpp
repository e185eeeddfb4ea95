#include "platform/front/screenshot.h"

#include "platform/front/png.h"
#include "platform/front/screen.h"

#include <cerrno>
#include <cstring>

namespace front {

bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error,
                const Colours& colours) {
    gfx::Plane plane;
    RenderScreen(image, false, &plane);
    errno = 0;
    if (WritePng(plane, path, 1, colours)) return true;
    *error = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
    return false;
}

const Colours* ShotLook(const std::string& name) {
    if (name == "bw") return &kBlackOnWhite;
    if (name == "lcd") return &kLcd;
    return nullptr;
}

} // namespace front

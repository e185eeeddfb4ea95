#include "platform/front/screenshot.h"

#include "platform/front/png.h"
#include "platform/front/screen.h"

#include <cerrno>
#include <cstring>

namespace front {

bool SaveScreen(const machine::Image& image, const std::string& path, std::string* error) {
    gfx::Plane plane;
    RenderScreen(image, false, &plane);
    errno = 0;
    if (WritePng(plane, path)) return true;
    *error = path + ": " + (errno ? std::strerror(errno) : "cannot be written");
    return false;
}

} // namespace front

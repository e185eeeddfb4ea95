#include "platform/dos/internal.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dos {
namespace {

struct DeviceName {
    const char* name;
    Device device;
};

// DOS's character devices. Nothing is attached to the printer and serial
// ones here: they take what is written and give end of file.
constexpr std::array<DeviceName, 12> kDevices{{
    {"NUL", Device::kNul},
    {"CON", Device::kCon},
    {"PRN", Device::kNul},
    {"AUX", Device::kNul},
    {"LPT1", Device::kNul},
    {"LPT2", Device::kNul},
    {"LPT3", Device::kNul},
    {"COM1", Device::kNul},
    {"COM2", Device::kNul},
    {"COM3", Device::kNul},
    {"COM4", Device::kNul},
    {"CLOCK$", Device::kNul},
}};

// The text of a path's last name as it stands: after its last separator,
// or its drive.
std::string_view LastName(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

Device DeviceNamed(std::string_view name, std::string* device_name) {
    // A device is a device with any extension: NUL.TXT is NUL.
    const std::string_view base = name.substr(0, name.find('.'));
    for (const DeviceName& d : kDevices) {
        if (base != d.name) continue;
        if (device_name) *device_name = d.name;
        return d.device;
    }
    return Device::kNone;
}

Device DeviceAt(const machine::Image& image, std::string_view path, std::string* device_name) {
    // Most paths are told from a device by their last name alone, without
    // parsing the whole; a last name that is none, "." or ".." leaves the
    // name to the folders before it.
    const std::string_view last = LastName(path);
    std::string name;
    if (!last.empty() && last != "." && last != ".." &&
        (!DosComponent(last, false, &name) || DeviceNamed(name, nullptr) == Device::kNone))
        return Device::kNone;
    DosPath dos_path;
    if (ParsePath(image, path, false, &dos_path) != kOk || dos_path.names.empty())
        return Device::kNone;
    const Device device = DeviceNamed(dos_path.names.back(), device_name);
    if (device == Device::kNone) return device;
    // Devices are in every folder, but only in folders that exist: X\NUL
    // is there exactly when X is a folder.
    dos_path.names.pop_back();
    Resolved folder;
    if (Walk(image, dos_path, Use::kData, &folder) != kOk || !folder.exists || !folder.is_dir)
        return Device::kNone;
    return device;
}

} // namespace dos

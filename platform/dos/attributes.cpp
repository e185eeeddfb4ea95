#include "platform/dos/internal.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace dos {
namespace {

// The extended attribute file servers keep DOS attributes in. Its value is
// written as text, "0x" and the attribute byte in hex, as Wine and Samba do;
// readers that know more (Samba appends a binary record) still parse it.
constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr uint8_t kStored = kHidden | kSystem | kArchive;

uint8_t StoredAttributes(const std::string& host) {
    char text[64];
    ssize_t n = getxattr(host.c_str(), kAttributeName, text, sizeof text - 1);
    if (n < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
    text[n] = 0;
    return static_cast<uint8_t>(std::strtoul(text + 2, nullptr, 16) & kStored);
}

} // namespace

uint8_t ModeAttributes(const struct stat& st) {
    uint8_t attrib = S_ISDIR(st.st_mode) ? kDirectory : 0;
    if (!(st.st_mode & S_IWUSR)) attrib |= kReadOnly;
    return attrib;
}

uint8_t HostAttributes(const std::string& host, const struct stat& st) {
    return ModeAttributes(st) | StoredAttributes(host);
}

bool Writable(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

bool InWritableFolder(const Resolved& r) {
    return Writable(r.host.substr(0, r.host.rfind('/')));
}

bool WriteProtected(const char* path) {
    Resolved r;
    return Resolve(machine::Current(), path, Use::kData, &r) == kOk && !InWritableFolder(r);
}

Error GetAttributes(const char* path, uint8_t* attrib) {
    const machine::Image& image = machine::Current();
    if (DeviceAt(image, path, nullptr) != Device::kNone) {
        *attrib = 0; // a device has no entry, and so no attributes
        return kOk;
    }
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (!r.exists) return kFileNotFound;
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return FromErrno(errno);
    *attrib = HostAttributes(r.host, st);
    return kOk;
}

Error SetAttributes(const char* path, uint8_t attrib) {
    Resolved r;
    if (Error e = Resolve(machine::Current(), path, Use::kData, &r)) return e;
    if (!r.exists) return kFileNotFound;
    // A root directory has no entry to change, and what a file is (volume
    // label, directory) is no attribute one can set.
    if (r.names.empty() || (attrib & ~(kReadOnly | kDirectory | kStored)) ||
        ((attrib & kDirectory) && !r.is_dir))
        return kAccessDenied;
    struct stat st;
    if (stat(r.host.c_str(), &st) != 0) return FromErrno(errno);
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted_mode = (attrib & kReadOnly) ? mode & ~0222 : mode | S_IWUSR;
    const uint8_t stored = attrib & kStored;
    mode_t now = mode;
    if (stored != StoredAttributes(r.host)) {
        // Extended attributes of a file need write permission to change.
        if (!(mode & S_IWUSR)) {
            if (chmod(r.host.c_str(), mode | S_IWUSR) != 0) return FromErrno(errno);
            now = mode | S_IWUSR;
        }
        int rc;
        if (stored) {
            char text[8];
            int n = std::snprintf(text, sizeof text, "0x%x", stored);
            rc = setxattr(r.host.c_str(), kAttributeName, text, n, 0);
        } else {
            rc = removexattr(r.host.c_str(), kAttributeName);
            if (rc != 0 && errno == ENODATA) rc = 0;
        }
        if (rc != 0) {
            int error = errno;
            chmod(r.host.c_str(), mode);
            return FromErrno(error);
        }
    }
    if (wanted_mode != now && chmod(r.host.c_str(), wanted_mode) != 0) return FromErrno(errno);
    return kOk;
}

} // namespace dos

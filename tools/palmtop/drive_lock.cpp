#include "tools/palmtop/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace palmtop {
namespace {

namespace fs = std::filesystem;

constexpr int kDriveC = 2;

// Whether another run holds `folder` as its drive C. A shared lock is taken
// only to look, and given back at once.
bool HeldElsewhere(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

std::string InUse(const std::string& folder) {
    return folder + ": in use by another run of palmtop";
}

} // namespace

bool HoldDriveC(const std::map<int, std::string>& drives, std::string* error) {
    // A drive folder inside another run's drive C reaches its batch files
    // as well: every folder on the way up is looked at.
    for (const auto& [drive, folder] : drives) {
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        if (ec) continue; // mounting it names what is wrong with it
        for (fs::path up = real;; up = up.parent_path()) {
            if (HeldElsewhere(up)) {
                *error = InUse(folder);
                return false;
            }
            if (up == up.root_path()) break;
        }
    }
    const auto c = drives.find(kDriveC);
    if (c == drives.end()) return true;
    // Left open on purpose: the lock goes when the run's last process ends.
    const int fd = open(c->second.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        *error = InUse(c->second);
        return false;
    }
    return true;
}

} // namespace palmtop

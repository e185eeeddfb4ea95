#include "platform/dos/internal.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace dos {

Error ReplacedFile(const Resolved& to, std::string* target) {
    if (to.is_dir || !Writable(to.host)) return kAccessDenied;
    // Resolving kept the file a link leads to on the drive.
    *target = RealPath(to.host);
    return target->empty() ? FromErrno(errno) : kOk;
}

Error Rename(const char* from, const char* to) {
    const machine::Image& image = machine::Current();
    Resolved old_name, new_name;
    if (Error e = Resolve(image, from, Use::kData, &old_name)) return e;
    if (!old_name.exists) return kFileNotFound;
    if (old_name.names.empty()) return kAccessDenied;                        // a root has no name
    if (DeviceAt(image, to, nullptr) != Device::kNone) return kAccessDenied; // a device's name
    if (Error e = Resolve(image, to, Use::kData, &new_name)) return e;
    if (new_name.drive != old_name.drive) return kNotSameDevice;
    if (new_name.exists) {
        // Both names lead to one entry: another spelling of the same name.
        return new_name.host == old_name.host ? kOk : kAccessDenied;
    }
    if (!InWritableFolder(old_name) || !InWritableFolder(new_name)) return kAccessDenied;
    std::vector<FolderEdit> edits = {Entry(old_name, false)};
    FolderEdit added = Entry(new_name, true);
    if (added.folder == edits[0].folder) {
        edits[0].added = std::move(added.added);
        edits[0].added_dos = std::move(added.added_dos);
    } else {
        edits.push_back(std::move(added));
    }
    return ChangeFolders(edits, [&] {
        return std::rename(old_name.host.c_str(), new_name.host.c_str()) == 0 ? kOk
                                                                              : FromErrno(errno);
    });
}

Error Delete(const char* path) {
    Resolved r;
    if (Error e = Resolve(machine::Current(), path, Use::kData, &r)) return e;
    if (!r.exists) return kFileNotFound;
    if (r.is_dir || !Writable(r.host) || !InWritableFolder(r)) return kAccessDenied;
    return ChangeFolders({Entry(r, false)},
                         [&] { return unlink(r.host.c_str()) == 0 ? kOk : FromErrno(errno); });
}

Error MakeDir(const char* path) {
    const machine::Image& image = machine::Current();
    if (DeviceAt(image, path, nullptr) != Device::kNone) return kAccessDenied; // a device's name
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (r.exists || !InWritableFolder(r)) return kAccessDenied;
    return ChangeFolders({Entry(r, true)},
                         [&] { return mkdir(r.host.c_str(), 0777) == 0 ? kOk : FromErrno(errno); });
}

Error RemoveDir(const char* path) {
    const machine::Image& image = machine::Current();
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (!r.exists || !r.is_dir) return kPathNotFound;
    if (r.names.empty() || !Writable(r.host) || !InWritableFolder(r)) return kAccessDenied;
    DosPath current;
    const char drive[] = {static_cast<char>('A' + r.drive), ':', 0};
    if (ParsePath(image, drive, false, &current) == kOk && current.names == r.names)
        return kCurrentDirectory;
    return ChangeFolders({Entry(r, false)},
                         [&] { return rmdir(r.host.c_str()) == 0 ? kOk : FromErrno(errno); });
}

Error FullPath(const char* path, std::string* full) {
    Resolved r;
    // Naming a file reads nothing of it, so a program file that leads out
    // of its drive has a full path like any other.
    if (Error e = Resolve(machine::Current(), path, Use::kProgram, &r)) return e;
    *full = r.Full();
    return kOk;
}

Error CanonicalPath(const char* path, std::string* full) {
    const machine::Image& image = machine::Current();
    DosPath dos_path;
    if (Error e = ParsePath(image, path, false, &dos_path)) return e;
    // A walk names each component as the path does: the form is the same.
    Resolved r;
    r.drive = dos_path.drive;
    r.names = dos_path.names;
    *full = r.Full();
    return kOk;
}

int GetDrive() {
    return machine::Current().dos.current_drive;
}

Error SetDrive(int drive) {
    machine::Image& image = machine::Current();
    if (DriveRoot(image, drive).empty()) return kInvalidDrive;
    image.dos.current_drive = static_cast<uint8_t>(drive);
    return kOk;
}

Error ChangeDir(const char* path) {
    machine::Image& image = machine::Current();
    DosPath dos_path;
    Resolved r;
    struct stat st; // the folder's, as the walk just took it
    if (Error e = ParsePath(image, path, false, &dos_path)) return e;
    if (Error e = Walk(image, dos_path, Use::kData, &r, &st)) return e;
    if (!r.exists || !r.is_dir) return kPathNotFound;
    if (!ReadSearchable(st.st_mode)) return kAccessDenied;
    std::string cwd = r.Full().substr(2); // without the drive
    if (cwd.size() >= sizeof image.dos.cwd[r.drive]) return kPathNotFound;
    std::memcpy(image.dos.cwd[r.drive], cwd.c_str(), cwd.size() + 1);
    return kOk;
}

Error GetCurrentDir(int drive, std::string* path) {
    const machine::Image& image = machine::Current();
    if (DriveRoot(image, drive).empty()) return kInvalidDrive;
    const char* cwd = image.dos.cwd[drive];
    *path = std::string(1, static_cast<char>('A' + drive)) + ":" +
            std::string(cwd, strnlen(cwd, sizeof image.dos.cwd[drive]));
    if (path->size() == 2) *path += '\\';
    return kOk;
}

Error GetDiskFree(int drive, uint64_t* free_bytes, uint64_t* total_bytes) {
    std::string root = DriveRoot(machine::Current(), drive);
    if (root.empty()) return kInvalidDrive;
    struct stat st;
    if (Error e = DriveFolder(root, &st)) return e;
    struct statvfs vfs;
    if (statvfs(root.c_str(), &vfs) != 0) return FromErrno(errno);
    *free_bytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    *total_bytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    return kOk;
}

DateTime GetDateTime() {
    std::time_t now = machine::Now(machine::Current());
    std::tm tm{};
    localtime_r(&now, &tm);
    return DateTime{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
                    static_cast<uint8_t>(tm.tm_mday),         static_cast<uint8_t>(tm.tm_wday),
                    static_cast<uint8_t>(tm.tm_hour),         static_cast<uint8_t>(tm.tm_min),
                    static_cast<uint8_t>(tm.tm_sec)};
}

Error SetDateTime(const DateTime& when) {
    std::tm tm{};
    tm.tm_year = when.year - 1900;
    tm.tm_mon = when.month - 1;
    tm.tm_mday = when.day;
    tm.tm_hour = when.hour;
    tm.tm_min = when.minute;
    tm.tm_sec = when.second;
    tm.tm_isdst = -1;
    const std::tm asked = tm;
    const std::time_t t = std::mktime(&tm);
    // mktime carries a 31st of April into May: such a day does not exist.
    if (when.year < 1980 || when.year > 2099 || t == static_cast<std::time_t>(-1) ||
        tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon || tm.tm_hour != asked.tm_hour ||
        tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec)
        return kInvalidFunction;
    machine::Image& image = machine::Current();
    // A fixed clock stays fixed, at the new time; the host's runs on from it.
    if (image.fixed_clock)
        image.fixed_clock = t;
    else
        image.clock_offset = t - std::time(nullptr);
    return kOk;
}

} // namespace dos

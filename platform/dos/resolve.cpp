#include "platform/dos/internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace dos {

std::string DescriptorPath(int fd) {
    // The kernel keeps the path a descriptor was opened by, links resolved:
    // one call, where the C library's realpath reads every folder on the way
    // as a link.
    char proc[32], path[PATH_MAX];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(proc, path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path || path[0] != '/') return "";
    return std::string(path, static_cast<size_t>(n));
}

bool WithinFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    if (path == folder) return true;
    // "/" ends in its own separator.
    const size_t n = folder.back() == '/' ? folder.size() - 1 : folder.size();
    return path.size() > n && path.compare(0, n, folder, 0, n) == 0 && path[n] == '/';
}

std::string RealPath(const std::string& path) {
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return "";
    std::string result = DescriptorPath(fd);
    close(fd);
    if (!result.empty()) return result;
    // No /proc mounted: the long way.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    result = real;
    free(real);
    return result;
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

template <typename F> void SplitPath(std::string_view text, F&& each) {
    while (!text.empty()) {
        size_t end = 0;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        if (end > 0) each(text.substr(0, end), end == text.size());
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
}

} // namespace

bool ReadSearchable(mode_t mode) {
    constexpr mode_t kReadSearch = S_IRUSR | S_IXUSR;
    return (mode & kReadSearch) == kReadSearch;
}

// A host name that is the DOS name in upper or in lower case is the one
// (ShortNames gives it its plain name), which spares reading the folder.
// What a lookup found is kept while the folder stays as it was, so a name
// looked up again costs one stat of its entry: a folder's times change with
// every entry added, removed or renamed in it, and a case twin is such an
// entry. Should the entry be gone all the same, it is looked up afresh.
Error HostEntry(const std::string& folder, const struct stat& folder_st, const std::string& name,
                std::string* host, struct stat* st, std::shared_ptr<const Listing>* seen) {
    if (KnownName(folder, folder_st, name, host) &&
        (host->empty() || lstat(HostPath(folder, *host).c_str(), st) == 0))
        return kOk;
    host->clear();
    timespec start;
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    const std::string lower = Lower(name);
    for (const std::string* spelling : {&name, &lower})
        if ((spelling == &name || lower != name) &&
            lstat(HostPath(folder, *spelling).c_str(), st) == 0) {
            *host = *spelling;
            LearnName(folder, folder_st, start, name, *host);
            return kOk;
        }
    if (seen && *seen) {
        if (const ShortName* n = (*seen)->Find(name)) *host = n->host;
    } else if (Error e = FindName(folder, folder_st, name, host, seen)) {
        return e;
    }
    if (!host->empty() && lstat(HostPath(folder, *host).c_str(), st) != 0) return kPathNotFound;
    LearnName(folder, folder_st, start, name, *host);
    return kOk;
}

bool Mount(machine::Image& image, int drive, const std::string& folder, std::string* error) {
    if (drive < 0 || drive >= machine::kDrives) {
        *error = "no drive " + std::to_string(drive);
        return false;
    }
    std::string real = RealPath(folder);
    struct stat st;
    if (real.empty() || stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = folder + ": not a folder";
        return false;
    }
    machine::DosState& dos = image.dos;
    if (real.find('\n') != std::string::npos) {
        *error = folder + ": a line break in a drive's folder name";
        return false;
    }
    if (real.size() >= sizeof dos.root[drive]) {
        *error = folder + ": path too long for a drive";
        return false;
    }
    std::memcpy(dos.root[drive], real.c_str(), real.size() + 1);
    std::strcpy(dos.cwd[drive], "\\");
    return true;
}

Error DriveFolder(const std::string& root, struct stat* st) {
    if (stat(root.c_str(), st) == 0) return S_ISDIR(st->st_mode) ? kOk : kNotReady;
    return errno == ENOENT || errno == ENOTDIR ? kNotReady : kAccessDenied;
}

std::string DriveTable(const machine::Image& image) {
    std::string table;
    for (int drive = 0; drive < machine::kDrives; ++drive) {
        const char* root = image.dos.root[drive];
        if (*root)
            table += std::string(1, static_cast<char>('A' + drive)) + "=" +
                     std::string(root, strnlen(root, sizeof image.dos.root[drive])) + "\n";
    }
    return table;
}

std::string DriveRoot(const machine::Image& image, int drive) {
    if (drive < 0 || drive >= machine::kDrives) return "";
    const char* root = image.dos.root[drive];
    const std::string_view folder(root, strnlen(root, sizeof image.dos.root[drive]));
    // Every program of a run shares the image, so what it names is a drive
    // only when the table the run was given at its start names it too.
    if (const char* given = std::getenv(kDriveTable)) {
        const std::string_view table = given;
        bool found = false;
        for (size_t at = 0; at < table.size() && !found;) {
            const size_t end = std::min(table.find('\n', at), table.size());
            const std::string_view line = table.substr(at, end - at);
            found = line.size() == folder.size() + 2 && line[0] == 'A' + drive && line[1] == '=' &&
                    line.substr(2) == folder;
            at = end + 1;
        }
        if (!found) return "";
    }
    return std::string(folder);
}

Error ListFolder(const std::string& folder, std::shared_ptr<const Listing>* out) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !ReadSearchable(st.st_mode)) return kAccessDenied;
    return FolderListing(folder, st, out);
}

std::string Resolved::Full() const {
    std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (size_t i = 0; i < names.size(); ++i)
        full += (i ? "\\" : "") + names[i];
    return full;
}

Error ParsePath(const machine::Image& image, std::string_view path, bool wildcards, DosPath* out) {
    int drive = image.dos.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = path[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') return kInvalidDrive;
        drive = letter - 'A';
        path.remove_prefix(2);
    }
    if (DriveRoot(image, drive).empty()) return kInvalidDrive;
    out->drive = drive;
    out->names.clear();
    if (path.empty() || !IsSeparator(path[0])) {
        const char* cwd = image.dos.cwd[drive];
        SplitPath(std::string_view(cwd, strnlen(cwd, sizeof image.dos.cwd[drive])),
                  [out](std::string_view name, bool) { out->names.emplace_back(name); });
    }
    bool valid = true;
    SplitPath(path, [&](std::string_view text, bool last) {
        std::string name;
        if (!valid || !DosComponent(text, wildcards && last, &name)) {
            valid = false;
        } else if (name == "..") {
            if (!out->names.empty()) out->names.pop_back(); // ".." at the root stays there
        } else if (name != ".") {
            out->names.push_back(std::move(name));
        }
    });
    return valid ? kOk : kPathNotFound;
}

bool LeadsOut(const std::string& host, const std::string& root) {
    return !WithinFolder(RealPath(host), root);
}

namespace {

// Where a walk has got to: the folder `at` names, its stat, and whether a
// symbolic link lies on the way. The root's path is a real one (Mount made
// it so), so without links the host paths are real as they stand.
struct Walked {
    std::string root;
    Resolved at;
    struct stat st;
    bool linked = false;
};

// Starts a walk at the drive's root, which is looked at first: a drive
// whose folder is gone is not ready.
Error StartWalk(const machine::Image& image, int drive, Walked* w) {
    w->root = DriveRoot(image, drive);
    w->at.drive = drive;
    w->at.names.clear();
    w->at.host = w->root;
    w->at.exists = true;
    w->at.is_dir = true;
    w->linked = false;
    return DriveFolder(w->root, &w->st);
}

// One step of a walk, into the entry `name` of the folder it is at; each
// folder was looked at on the step before. `seen`, as with HostEntry.
Error Step(Walked* w, const std::string& name, bool last,
           std::shared_ptr<const Listing>* seen = nullptr) {
    if (!ReadSearchable(w->st.st_mode)) return kAccessDenied;
    const std::string parent = w->at.host;
    const struct stat parent_st = w->st;
    std::string host;
    if (Error e = HostEntry(parent, parent_st, name, &host, &w->st, seen)) return e;
    w->at.names.push_back(name);
    if (host.empty()) {
        if (!last) return kPathNotFound;
        w->at.host = HostPath(parent, Lower(name));
        w->at.exists = w->at.is_dir = false;
        return kOk;
    }
    w->at.host = HostPath(parent, host);
    if (S_ISLNK(w->st.st_mode)) {
        w->linked = true;
        if (stat(w->at.host.c_str(), &w->st) != 0) return kPathNotFound; // a dangling link
    }
    if (!S_ISDIR(w->st.st_mode) && !last) return kPathNotFound;
    if (!S_ISDIR(w->st.st_mode) && !S_ISREG(w->st.st_mode)) return kAccessDenied; // no DOS file
    w->at.is_dir = S_ISDIR(w->st.st_mode);
    // A folder on the way is read next, so it must lie inside the drive;
    // checked on the real path, so links anywhere on the way count.
    if (!last && w->linked && !WithinFolder(RealPath(w->at.host), w->root)) return kPathNotFound;
    return kOk;
}

// Ends a walk that went all the way. What leads out of the drive is not
// there for DOS, but for one thing: a host program the palmtop may start
// (its own, or one in a folder the user named), to be started as one.
Error EndWalk(const Walked& w, Use use, Resolved* out, struct stat* found) {
    if (w.linked && w.at.exists) {
        // A program's check is kept for its start (CheckHostFile).
        const bool program = use == Use::kProgram && !w.at.is_dir;
        const HostFile file =
            program ? CheckHostFile(w.at.host, w.st, true) : HostFile{false, RealPath(w.at.host)};
        if (!WithinFolder(file.real, w.root) &&
            (!program || !MayRunOnHost(file.real) || !file.program))
            return w.at.is_dir ? kPathNotFound : kFileNotFound;
    }
    *out = w.at;
    if (found && out->exists) *found = w.st;
    return kOk;
}

} // namespace

Error Walk(const machine::Image& image, const DosPath& path, Use use, Resolved* out,
           struct stat* found) {
    Walked w;
    if (Error e = StartWalk(image, path.drive, &w)) return e;
    for (size_t i = 0; i < path.names.size() && w.at.exists; ++i)
        if (Error e = Step(&w, path.names[i], i + 1 == path.names.size())) return e;
    return EndWalk(w, use, out, found);
}

Error FirstFileIn(const machine::Image& image, const DosPath& folder,
                  const std::vector<std::string>& names, Use use, Resolved* out) {
    Walked dir;
    if (Error e = StartWalk(image, folder.drive, &dir)) return e;
    for (size_t i = 0; i < folder.names.size(); ++i)
        if (Error e = Step(&dir, folder.names[i], false)) return e;
    // The names are looked up in one go, as COMMAND.COM finds a command's
    // .COM, .EXE and .BAT with one search of each folder: one reading of a
    // small folder tells them all, a listing read for one serves the others.
    if (ReadSearchable(dir.st.st_mode)) LearnFittingNames(dir.at.host, dir.st, names);
    std::shared_ptr<const Listing> seen;
    for (const std::string& name : names) {
        Walked w = dir;
        if (Step(&w, name, true, &seen) == kOk && w.at.exists && !w.at.is_dir &&
            EndWalk(w, use, out, nullptr) == kOk)
            return kOk;
    }
    return kFileNotFound;
}

Error Resolve(const machine::Image& image, std::string_view path, Use use, Resolved* out) {
    DosPath dos_path;
    if (Error e = ParsePath(image, path, false, &dos_path)) return e;
    return Walk(image, dos_path, use, out);
}

} // namespace dos

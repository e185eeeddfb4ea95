#include "platform/dos/internal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace dos {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The canonical host path of an existing file, "" when it has none.
std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string result = real;
    free(real);
    return result;
}

bool Inside(const std::string& path, const std::string& root) {
    if (path.empty()) return false;
    if (root == "/" || path == root) return true;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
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
Error HostEntry(const std::string& folder, const struct stat& folder_st, const std::string& name,
                std::string* host, struct stat* st) {
    host->clear();
    const std::string lower = Lower(name);
    for (const std::string* spelling : {&name, &lower})
        if ((spelling == &name || lower != name) &&
            lstat((folder + "/" + *spelling).c_str(), st) == 0) {
            *host = *spelling;
            return kOk;
        }
    if (Error e = FindName(folder, folder_st, name, host)) return e;
    if (!host->empty() && lstat((folder + "/" + *host).c_str(), st) != 0) return kPathNotFound;
    return kOk;
}

bool Listable(const std::string& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && ReadSearchable(st.st_mode);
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

std::string DriveRoot(const machine::Image& image, int drive) {
    if (drive < 0 || drive >= machine::kDrives) return "";
    const char* root = image.dos.root[drive];
    return std::string(root, strnlen(root, sizeof image.dos.root[drive]));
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
    return !Inside(RealPath(host), root);
}

Error Walk(const machine::Image& image, const DosPath& path, Use use, Resolved* out) {
    const std::string root = DriveRoot(image, path.drive);
    out->drive = path.drive;
    out->names.clear();
    out->host = root;
    out->exists = true;
    out->is_dir = true;
    // Whether a symbolic link lies on the way. The root's path is a real one
    // (Mount made it so), so without links the host paths are real as they
    // stand.
    bool linked = false;
    // Each folder on the way was looked at on the step before: only the
    // drive's root needs a look of its own.
    struct stat st;
    if (Error e = DriveFolder(root, &st)) return e;
    for (size_t i = 0; i < path.names.size(); ++i) {
        const std::string& name = path.names[i];
        bool last = i + 1 == path.names.size();
        const std::string parent = out->host;
        if (!ReadSearchable(st.st_mode)) return kAccessDenied;
        const struct stat parent_st = st;
        std::string host;
        if (Error e = HostEntry(parent, parent_st, name, &host, &st)) return e;
        out->names.push_back(name);
        if (host.empty()) {
            if (!last) return kPathNotFound;
            out->host = parent + "/" + Lower(name);
            out->exists = out->is_dir = false;
            break;
        }
        out->host = parent + "/" + host;
        if (S_ISLNK(st.st_mode)) {
            linked = true;
            if (stat(out->host.c_str(), &st) != 0) return kPathNotFound; // a dangling link
        }
        if (!S_ISDIR(st.st_mode) && !last) return kPathNotFound;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return kAccessDenied; // no DOS file
        out->is_dir = S_ISDIR(st.st_mode);
        // A folder on the way is read next, so it must lie inside the drive;
        // checked on the real path, so links anywhere on the way count.
        if (!last && linked && !Inside(RealPath(out->host), root)) return kPathNotFound;
    }
    if (linked && out->exists && use == Use::kData && !Inside(RealPath(out->host), root))
        return kPathNotFound;
    return kOk;
}

Error Resolve(const machine::Image& image, std::string_view path, Use use, Resolved* out) {
    DosPath dos_path;
    if (Error e = ParsePath(image, path, false, &dos_path)) return e;
    return Walk(image, dos_path, use, out);
}

} // namespace dos

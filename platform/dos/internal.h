// What the service files share: the parts of path resolution that
// find-first needs separately, errno translation, and host metadata in DOS
// terms.
#pragma once

#include "platform/dos/host.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A DOS path taken apart: its drive and the DOS names of its components
// from the root, "." and ".." already worked out.
struct DosPath {
    int drive = 0;
    std::vector<std::string> names;
};

// `wildcards`: the last component may hold "?" and "*".
Error ParsePath(const machine::Image& image, std::string_view path, bool wildcards, DosPath* out);
Error Walk(const machine::Image& image, const DosPath& path, Use use, Resolved* out);

// DOS's character devices, by what they do: NUL and the ports with nothing
// attached take what is written and give end of file; CON is the console.
enum class Device { kNone, kNul, kCon };
// The device a DOS file name (its last component) names, whatever its
// extension; *device_name, when given, gets the device's own name.
Device DeviceNamed(std::string_view name, std::string* device_name);
// The device a DOS path names: a device name in a folder that exists.
Device DeviceAt(const machine::Image& image, std::string_view path, std::string* device_name);

// Whether the owner may read and search a host folder; DOS goes by that
// whoever asks, as with Writable().
bool Listable(const std::string& folder);

// The host folder of a drive, "" when none is mounted.
std::string DriveRoot(const machine::Image& image, int drive);

// The host file that a file moved or written in place of the existing
// entry `to` lands in: the file itself, or for a link on the drive the file
// it leads to. kAccessDenied for a directory or a read-only file.
Error ReplacedFile(const Resolved& to, std::string* target);

// Host names beginning so are the DOS layer's own scratch files: no DOS
// name reaches them (a DOS name never begins with a dot) and no listing
// shows them.
inline constexpr std::string_view kScratchPrefix = ".palmtop-scratch-";

// Whether an existing host path, links followed, lies outside the drive
// folder `root`.
bool LeadsOut(const std::string& host, const std::string& root);

// The DOS error for a failed host call.
Error FromErrno(int error);

// A host file's DOS attributes: read-only from the owner write bit,
// directory from its type, hidden, system and archive from user.DOSATTRIB.
uint8_t HostAttributes(const std::string& host, const struct stat& st);
// Not read-only: DOS refuses to change or delete a read-only file whoever
// asks, where the host would let root do it.
bool Writable(const std::string& host);
// Whether the folder holding the entry `r` names lets DOS create, rename
// or delete in it: it is not write-protected.
bool InWritableFolder(const Resolved& r);

} // namespace dos

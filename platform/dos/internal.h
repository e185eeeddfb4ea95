// What the service files share: the parts of path resolution that
// find-first needs separately, errno translation, and host metadata in DOS
// terms.
#pragma once

#include "platform/dos/host.h"

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <memory>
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
// *found, when given, gets the stat of what an existing path names, links
// followed.
Error Walk(const machine::Image& image, const DosPath& path, Use use, Resolved* out,
           struct stat* found = nullptr);
// The first of `names` that is a file in the folder `folder` names, found as
// Walk finds each of them, with the folder walked to once: kFileNotFound
// when none is, the folder's error when it cannot be reached.
Error FirstFileIn(const machine::Image& image, const DosPath& folder,
                  const std::vector<std::string>& names, Use use, Resolved* out);

// The host path of the entry `name` of the host folder `folder`, made in
// one piece: paths are made at every step of every lookup.
inline std::string HostPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append(1, '/').append(name);
    return path;
}

// Whether a folder's mode lets its owner read and search it; DOS goes by
// that whoever asks (root included), as it is to the palmtop's user.
bool ReadSearchable(mode_t mode);
struct Listing;

// The host name of the entry of `folder` (whose stat is `folder_st`) that
// DOS knows as `name`, "" when there is none, and its lstat.
// `seen`, when given: a listing of the folder read by an earlier lookup of
// the same DOS operation, used in place of reading it again; a lookup that
// reads one leaves it there.
Error HostEntry(const std::string& folder, const struct stat& folder_st, const std::string& name,
                std::string* host, struct stat* st, std::shared_ptr<const Listing>* seen = nullptr);

// DOS's character devices, by what they do: NUL and the ports with nothing
// attached take what is written and give end of file; CON is the console.
enum class Device { kNone, kNul, kCon };
// The device a DOS file name (its last component) names, whatever its
// extension; *device_name, when given, gets the device's own name.
Device DeviceNamed(std::string_view name, std::string* device_name);
// The device a DOS path names: a device name in a folder that exists.
Device DeviceAt(const machine::Image& image, std::string_view path, std::string* device_name);

// One reading of a host folder: its entries with their DOS names, and the
// same entries in order of their DOS names for lookups.
struct Listing {
    // As read, in byte order of the host names, then with the entries this
    // program added since at the end and those it removed left empty.
    std::vector<ShortName> names;
    std::vector<uint32_t> by_dos;                           // indexes into names
    const ShortName* Find(std::string_view dos_name) const; // null when none is
};

// The listing of the host folder whose lstat or stat is `st`, taken this
// moment. It is read anew when the folder has changed since the last
// reading this program made; the aliases another program gave since come
// with such a change, as they are given only to new entries.
Error FolderListing(const std::string& folder, const struct stat& st,
                    std::shared_ptr<const Listing>* out);
// The host name of the entry DOS knows as `name` in the host folder whose
// stat is `st`, "" when there is none: from this program's listing, from
// what the root folder keeps of a big folder in its present state, or from
// a new listing.
// `listing`, when given, gets the listing read, if one was.
Error FindName(const std::string& folder, const struct stat& st, const std::string& name,
               std::string* host, std::shared_ptr<const Listing>* listing = nullptr);
// The same for a folder not yet looked at; kAccessDenied when the owner may
// not read and search it (ReadSearchable).
Error ListFolder(const std::string& folder, std::shared_ptr<const Listing>* out);
// What this program already knows of the entry DOS knows as `name` in the
// host folder whose stat is `st`, while the folder is in that state: true
// with its host name ("" for none) from the folder's listing or an earlier
// lookup, false when it must be looked up.
bool KnownName(const std::string& folder, const struct stat& st, const std::string& name,
               std::string* host);
// Keeps what a lookup of `name` begun at the coarse clock's `start` found
// in that folder, unless the folder changed in the tick the lookup began.
void LearnName(const std::string& folder, const struct stat& st, const timespec& start,
               const std::string& name, const std::string& host);

// Learns, with one reading of a small folder and no aliases given, which
// entries DOS knows by `names` (DOS names without "~", as an alias has
// one), unless this program knows them all already or the folder is too
// big to read for a few names; the lookups of those names that follow
// then cost no system call for a name there is none of.
void LearnFittingNames(const std::string& folder, const struct stat& st,
                       const std::vector<std::string>& names);

// One entry a change takes out of a host folder and one it puts in, by host
// name and DOS name ("" for none).
struct FolderEdit {
    std::string folder;
    std::string removed, removed_dos;
    std::string added, added_dos;
};
// The edit that takes the entry `r` names out of its folder, or puts it in.
FolderEdit Entry(const Resolved& r, bool added);
// Makes a change to folders' entries (`change` is the host call) under the
// machine lock, where every palmtop program makes its changes, so nothing
// else of the palmtop changes those folders meanwhile: the listings this
// program holds of them are brought up to date rather than read again,
// which keeps a loop over a folder's files (COPY, REN, DEL) linear.
Error ChangeFolders(const std::vector<FolderEdit>& edits, const std::function<Error()>& change);

// The host folder of a drive, "" when none is mounted.
std::string DriveRoot(const machine::Image& image, int drive);
// Looks at a drive's host folder `root` (*st gets its stat): kNotReady when
// it is gone or no folder (the card taken out of its slot), as DOS finds a
// drive without its disk; kAccessDenied when it cannot be looked at.
Error DriveFolder(const std::string& root, struct stat* st);

// A host time as DOS packs its date and time, clamped to 1980-2107.
void PackTime(std::time_t t, uint16_t* date, uint16_t* time);

// The host file that a file moved or written in place of the existing
// entry `to` lands in: the file itself, or for a link on the drive the file
// it leads to. kAccessDenied for a directory or a read-only file.
Error ReplacedFile(const Resolved& to, std::string* target);

// Host names beginning so are the DOS layer's own scratch files: no DOS
// name reaches them (a DOS name never begins with a dot) and no listing
// shows them.
inline constexpr std::string_view kScratchPrefix = ".palmtop-scratch-";

// The host file the last GetFileStamp of `path` found and kept, "" for
// none.
std::string StampedHost(const char* path);

// The canonical host path of an existing file, "" when it has none.
std::string RealPath(const std::string& path);
// The canonical host path of the file open on descriptor `fd`, "" when the
// host does not say.
std::string DescriptorPath(int fd);

// What opening an existing host file showed: whether it is a host program
// (IsHostProgram) and, when asked for, its canonical path.
struct HostFile {
    bool program = false;
    std::string real;
};
// The check of the host file `host`, whose stat (links followed) was just
// taken as `st`. A check is kept while `host` leads to that very file,
// unchanged and of one name, so a program found by a search is opened once
// for its start too; a link swapped in between leads elsewhere and is
// checked afresh.
HostFile CheckHostFile(const std::string& host, const struct stat& st, bool real);

// Whether the host file whose canonical path is `real` may be started as a
// host program: one of the palmtop's own programs (kestrel and spark in
// PREFIX/bin of this program's tree, the private ones in
// PREFIX/libexec/palmtop) or one in a folder the user's configuration
// names (PALMTOP_HOST_PROGRAMS, one folder a line), or below it.
bool MayRunOnHost(const std::string& real);

// Whether an existing host path, links followed, lies outside the drive
// folder `root`.
bool LeadsOut(const std::string& host, const std::string& root);

// The descriptors a program started now gets as its 0 to 2, from the
// handles 0 to 2 of the job file table in use (all of them above 2). Those
// made for it are put in *made, for the caller to close after the start.
void StandardDescriptors(int fds[3], std::vector<int>* made);

// The DOS error for a failed host call.
Error FromErrno(int error);

// A host file's DOS attributes: read-only from the owner write bit,
// directory from its type, hidden, system and archive from user.DOSATTRIB.
uint8_t HostAttributes(const std::string& host, const struct stat& st);
// The ones of them its stat gives: read-only and directory.
uint8_t ModeAttributes(const struct stat& st);
// Not read-only: DOS refuses to change or delete a read-only file whoever
// asks, where the host would let root do it.
bool Writable(const std::string& host);
// Whether the folder holding the entry `r` names lets DOS create, rename
// or delete in it: it is not write-protected.
bool InWritableFolder(const Resolved& r);

} // namespace dos

// Change notices from the host for folders, so that what a program learnt
// of a folder's entries stays good, without looking again, while no notice
// came: an entry made, removed, renamed, written to or given other
// attributes or times in a watched folder is a notice.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// How many notices came so far in this process (only ever grows).
uint64_t Notices();

// Whether WatchStamps (dos.h) was called.
bool StampsWatched();

// Watches the folder `folder` (a host path) and every folder on the way to
// it from the drive's folder `root` (itself or one above it), so that a
// change that could make `folder`'s path lead elsewhere on the drive is a
// notice too. (The drive's folder itself is taken as the user gave it: the
// folder holding it may be a busy one, such as the home folder or /tmp.)
// False when one of them cannot be watched (its file system is not known
// to report every change, it holds very many entries, or too many folders
// are watched already): the caller then looks for itself, as before.
bool WatchFolders(const std::string& root, const std::string& folder);

} // namespace dos

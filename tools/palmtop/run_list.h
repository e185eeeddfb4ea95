// The folders a run of the palmtop holds: its root (the machine image, the
// aliases, drive C of its own) and its drives. A DOS program reaches every
// file of its drives, so no drive may hold a root folder, this run's or
// another's, nor lie inside or above another run's drive C or root. The
// runs of a user are listed in one folder, each entry held by its run.
#pragma once

#include <map>
#include <string>

namespace palmtop {

// The folder of the list: $XDG_RUNTIME_DIR/palmtop, else
// /tmp/palmtop-runs-UID.
std::string RunListFolder();

// Checks the folders of this run (`root` and `drives`, by letter from
// 0 = A:, each a real path) against each other and against every run in
// the list, then enters this run there for as long as its processes run.
// False, with a message naming both folders, when a drive holds this
// run's root, or a drive and a folder of another run lie one in the
// other (a drive of this run and another's root or drive C, or this run's
// root or drive C and any of another's drives).
bool EnterRun(const std::string& root, const std::map<int, std::string>& drives,
              std::string* error);

} // namespace palmtop

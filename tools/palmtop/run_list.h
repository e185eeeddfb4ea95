// The folders a run of the palmtop holds: its root (the machine image, the
// aliases, drive C of its own) and its drives. A DOS program reaches every
// file of its drives, so no drive may hold a root folder, this run's or
// another's, nor lie inside or above another run's drive C or root. The
// runs of a user are listed, each entry held by its run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace palmtop {

// The folders of the list: $XDG_RUNTIME_DIR/palmtop where that is set,
// and always /tmp/palmtop-runs-UID, so that runs started with and without
// a runtime folder (a desktop session beside a cron job or su) see each
// other. Each run enters itself in all of them.
std::vector<std::string> RunListFolders();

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

// Drive C is where the launcher writes its batch files, so two runs on one
// drive C would rewrite each other's: its folder is held for a run as the
// machine image is. Other drives (a folder of DOS software) stay shareable.
#pragma once

#include <map>
#include <string>

namespace palmtop {

// Holds the folder of drive 2 (C:) of `drives` for as long as the process
// and its children run. False, with a message naming the folder, when
// another run holds it, or holds a folder that one of `drives` lies in.
bool HoldDriveC(const std::map<int, std::string>& drives, std::string* error);

} // namespace palmtop

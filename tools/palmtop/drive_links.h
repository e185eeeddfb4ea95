// The program files of the demo drive follow the running product. The demo
// drive's program files are relative links into the tree it is installed
// in; drive C in a root folder is a copy, whose links the runner points at
// the programs of the product it belongs to. Every start looks whether
// anything that could change them changed since the last one (the demo
// tree's folders, the drive's entries in the places of its links) and
// walks both trees only then. Only the links the runner made are changed:
// a user's own links and files stay as they are.
#pragma once

#include <filesystem>
#include <string>

namespace runner {

// Points the links of `drive` that came from `demo` at the programs the
// links of `demo` lead to. `record` names the file that keeps which links
// the runner made and where it pointed them. False, with a reason, when a
// link could not be changed.
bool FollowProduct(const std::filesystem::path& drive, const std::filesystem::path& demo,
                   const std::filesystem::path& record, std::string* error);

} // namespace runner

// DOS file names: the 8.3 rules, the short names host names get, and DOS's
// wildcard matching. Pure text functions, shared by path resolution and
// find-first, so both see the same name for every host file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A host directory entry and the 8.3 name DOS programs know it by.
struct ShortName {
    std::string host;
    std::string dos; // "NAME.EXT" or "NAME", upper case
};

// The DOS names of one directory, from the names the host lists for it (in
// any order, without "." and ".."). A host name that is a valid 8.3 name
// once upper-cased is shown that way; every other name gets an alias made of
// up to six characters of it, "~N" and up to three characters of its last
// extension (LONGNA~1.TXT), with the smallest N no other entry uses. Names
// are taken in byte order of the host names, so the same directory always
// gives the same aliases, and of host names that differ only in case the
// first in that order (the upper-case one, where there is one) keeps the
// plain name while the others get aliases. The result is in that order too.
std::vector<ShortName> ShortNames(std::vector<std::string> host_names);

// The host name that ShortNames pairs with `dos_name` (upper case, as
// DosComponent gives it), or "" when none is; found without making every
// alias of the directory.
std::string HostNameFor(std::vector<std::string> host_names, std::string_view dos_name);

// Reads one path component as DOS does: letters upper-cased, the name cut to
// 8 and the extension to 3 characters. False when it is no DOS name: empty,
// more than one ".", a character DOS does not allow, or a wildcard ("?",
// "*") where `wildcards` is false. "." and ".." come back unchanged.
bool DosComponent(std::string_view text, bool wildcards, std::string* name);

// DOS wildcard matching on the 11 characters of an 8.3 name: a "?" matches
// any one character, or none at the end of the name or extension, and a "*"
// fills the rest of its part with "?". So "*.*" matches every name, "*" only
// names without an extension, "AB?" matches AB and ABC, and "A?C.*" matches
// ABC.TXT but neither AC nor ABCD.
bool MatchesPattern(std::string_view pattern, std::string_view name);

} // namespace dos

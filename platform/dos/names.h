// DOS file names: the 8.3 rules, the short names host names get, and DOS's
// wildcard matching. Pure text functions, shared by path resolution and
// find-first, so both see the same name for every host file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A host directory entry and the 8.3 name DOS programs know it by.
struct ShortName {
    std::string host;
    std::string dos; // "NAME.EXT" or "NAME", upper case
};

// The aliases a folder's long host names were given, by host name.
using KeptNames = std::map<std::string, std::string>;

// The DOS names of one directory, from the names the host lists for it (in
// any order, without "." and ".."). A host name that is a valid 8.3 name
// once upper-cased is shown that way; of host names that differ only in
// case, the upper-case one keeps the plain name, else the lower-case one,
// else the first in byte order, and the others are aliased. An alias in
// `kept` stays with its host name unless a host name now is that name as it
// stands. Every other name gets a new alias made of up to six characters of
// it, "~N" and up to three characters of its last extension (LONGNA~1.TXT),
// with the lowest N no other entry uses, taken in byte order of the host
// names. The result is in that order too.
std::vector<ShortName> ShortNames(std::vector<std::string> host_names, const KeptNames& kept = {});

// A name with its letters in lower case, as the host name of a file DOS
// creates.
std::string Lower(std::string_view name);

// A name with its letters in upper case, as DOS reads names and commands.
std::string Upper(std::string_view name);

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

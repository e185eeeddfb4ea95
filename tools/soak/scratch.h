// The scratch palmtop of one soak run: drive C with the launcher, menus of
// every kind of entry, files to browse, and harmless recorders as the
// programs it starts; a folder beside the drive that nothing may touch; and
// the judgement of what a run left behind.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace soak {

// Where the installed programs are: kestrel, spark and 100.
struct Programs {
    std::string kestrel, spark, hundred;
};

// Lays out drive C in `run`/c and the untouchable folder `run`/outside. The
// recorders append their command lines to `run`/record.log.
void LayOut(const std::string& run, const Programs& programs);

// What a folder holds: per relative path, its kind and contents (a link's
// target, a file's bytes), permission bits and DOS attribute value.
struct Entry {
    char kind; // 'f' file, 'd' folder, 'l' link
    std::string contents;
    unsigned mode;
    std::string dosattrib;
};
using Snapshot = std::map<std::string, Entry>;
Snapshot Take(const std::string& folder);

// What a run may do to the drive: files the launcher writes (menu files, the
// extension table, its batch files) may appear or change, but only as such
// files; a file or folder may go or change its attributes only when the
// keys could have asked for it (`removing` such keys were delivered).
// Nothing beside the drive changes, no folder appears, no scratch file of an
// unfinished save stays. Returns one line per thing found.
std::vector<std::string> JudgeFiles(const Snapshot& before, const Snapshot& after,
                                    const Snapshot& outside_before, const Snapshot& outside_after,
                                    int removing);

// A file's bytes; "" when it cannot be read.
std::string ReadAll(const std::string& path);

// What the programs wrote that tells of a crash, a leak, undefined
// behaviour or a failed assertion; one line per finding.
std::vector<std::string> JudgeOutput(const std::string& output);

} // namespace soak

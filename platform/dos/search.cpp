#include "platform/dos/internal.h"

#include <algorithm>
#include <cctype>

namespace dos {
namespace {

// A command word ends at a blank or at one of DOS's separators.
constexpr std::string_view kWordEnd = " \t,;=+/<>|";
// What a command line may begin with: delimiters, and the "@" that hides a
// batch line.
constexpr std::string_view kLineStart = " \t,;=@";

// The folders of a PATH value, each ending with "\".
std::vector<std::string> PathFolders(std::string_view search) {
    std::vector<std::string> dirs;
    size_t at = 0;
    while (at <= search.size()) {
        size_t semi = std::min(search.find(';', at), search.size());
        std::string_view dir = search.substr(at, semi - at);
        while (!dir.empty() && (dir.front() == ' ' || dir.front() == '\t'))
            dir.remove_prefix(1);
        while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t'))
            dir.remove_suffix(1);
        if (!dir.empty()) dirs.push_back(std::string(dir) + (dir.back() == '\\' ? "" : "\\"));
        at = semi + 1;
    }
    return dirs;
}

} // namespace

int InternalCommand(std::string_view word, bool* joined) {
    const std::string upper = Upper(word);
    for (size_t i = 0; i < kInternalCommandCount; ++i) {
        const std::string_view name = kInternalCommands[i];
        *joined = upper.size() > name.size();
        if (upper == name) return static_cast<int>(i);
        if (*joined && upper.starts_with(name) &&
            (upper[name.size()] == '\\' || upper[name.size()] == '.'))
            return static_cast<int>(i);
    }
    return -1;
}

bool DriveWord(std::string_view word) {
    return word.size() == 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':';
}

std::string_view CommandWord(std::string_view line, std::string_view* rest) {
    size_t start = line.find_first_not_of(kLineStart);
    if (start == std::string_view::npos) start = line.size();
    line.remove_prefix(start);
    const size_t end = std::min(line.find_first_of(kWordEnd), line.size());
    *rest = line.substr(end);
    return line.substr(0, end);
}

ProgramKind FindProgram(std::string_view name, std::string_view search, std::string_view folder,
                        std::string* found) {
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos)
        return ProgramKind::kNone;
    size_t base = name.find_last_of("\\/:");
    base = base == std::string_view::npos ? 0 : base + 1;
    const std::string_view where = name.substr(0, base);
    std::vector<std::string> files;
    if (size_t dot = name.find('.', base); dot != std::string_view::npos) {
        std::string ext = Upper(name.substr(dot + 1));
        if (ext != "COM" && ext != "EXE" && ext != "BAT") return ProgramKind::kNone;
        files.push_back(Upper(name.substr(base)));
    } else {
        for (const char* ext : {".COM", ".EXE", ".BAT"})
            files.push_back(Upper(name.substr(base)) + ext);
    }
    // A name with a drive or directory is looked for there only (a folder
    // relative to the current one), any other in the current folder first
    // and then along the PATH.
    std::string here(folder);
    if (!here.empty() && here.back() != '\\' && here.back() != ':') here += '\\';
    const bool rooted = name[0] == '\\' || name[0] == '/' || (name.size() >= 2 && name[1] == ':');
    std::vector<std::string> dirs{rooted ? "" : here};
    if (base == 0)
        for (std::string& dir : PathFolders(search))
            dirs.push_back(std::move(dir));
    // Each folder in turn, in which .COM comes before .EXE and .BAT, each
    // name looked up alone: a big folder need not be read for the names it
    // lacks. A program file is usually a link to an installed program
    // outside the drive, which only the lookup for running it may follow.
    std::vector<std::string> names;
    for (const std::string& file : files)
        if (std::string dos_name; DosComponent(file, false, &dos_name))
            names.push_back(std::move(dos_name));
    const machine::Image& image = machine::Current();
    for (const std::string& dir : dirs) {
        DosPath folder;
        Resolved program;
        if (ParsePath(image, dir + std::string(where), false, &folder) != kOk ||
            FirstFileIn(image, folder, names, Use::kProgram, &program) != kOk)
            continue;
        *found = program.Full();
        return program.names.back().ends_with(".BAT") ? ProgramKind::kBatch : ProgramKind::kProgram;
    }
    return ProgramKind::kNone;
}

} // namespace dos

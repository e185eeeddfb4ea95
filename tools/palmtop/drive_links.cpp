#include "tools/palmtop/drive_links.h"

#include <cstdio>
#include <map>
#include <system_error>

namespace runner {
namespace {

namespace fs = std::filesystem;

// The record: one "PATH<TAB>TARGET" line per link the runner made, the
// path relative to the drive.
using Record = std::map<std::string, std::string>;

Record ReadRecord(const fs::path& file) {
    Record record;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return record;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string text = line;
        if (text.empty() || text.back() != '\n') continue; // cut short: not ours to trust
        text.pop_back();
        const size_t tab = text.find('\t');
        if (tab != std::string::npos) record[text.substr(0, tab)] = text.substr(tab + 1);
    }
    std::fclose(f);
    return record;
}

bool WriteRecord(const fs::path& file, const Record& record) {
    const fs::path fresh = file.string() + ".new";
    std::FILE* f = std::fopen(fresh.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    for (const auto& [path, target] : record)
        ok = ok && std::fprintf(f, "%s\t%s\n", path.c_str(), target.c_str()) > 0;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(fresh, file, ec);
    return ok && !ec;
}

// A link made anew beside and renamed over the old one, so that a run
// stopped halfway leaves the old link or the new one.
bool Repoint(const fs::path& link, const fs::path& target, std::error_code& ec) {
    const fs::path fresh = link.string() + ".new";
    fs::remove(fresh, ec);
    fs::create_symlink(target, fresh, ec);
    if (!ec) fs::rename(fresh, link, ec);
    return !ec;
}

bool Plain(const std::string& text) {
    return text.find_first_of("\t\n") == std::string::npos;
}

} // namespace

bool FollowProduct(const fs::path& drive, const fs::path& demo, const fs::path& record_file,
                   std::string* error) {
    const Record before = ReadRecord(record_file);
    Record after;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(demo, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec)) continue;
        const fs::path rel = it->path().lexically_relative(demo);
        const fs::path text = fs::read_symlink(it->path(), ec);
        if (ec) break;
        // The demo drive's path is the program's own, free of links already.
        const fs::path want = (it->path().parent_path() / text).lexically_normal();
        const fs::path mine = drive / rel;
        std::error_code look;
        if (!fs::is_symlink(fs::symlink_status(mine, look))) continue; // gone, or the user's file
        const fs::path have = fs::read_symlink(mine, look);
        if (look || !Plain(rel.string()) || !Plain(want.string())) continue;
        // Ours: pointed there by an earlier run; copied from the demo drive
        // as it stands; or, in a root from before the record was kept, a
        // link to a program of the same name that is no longer there.
        const auto made = before.find(rel.string());
        const bool ours = (made != before.end() && made->second == have.string()) || have == text ||
                          (!fs::exists(mine, look) && have.filename() == want.filename());
        if (!ours) continue;
        if (have != want && !Repoint(mine, want, ec)) {
            *error = mine.string() + ": " + ec.message();
            return false;
        }
        after[rel.string()] = want.string();
    }
    if (ec) {
        *error = demo.string() + ": " + ec.message();
        return false;
    }
    if (after != before && !WriteRecord(record_file, after)) {
        *error = record_file.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace runner

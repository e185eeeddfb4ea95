#include "tools/palmtop/drive_links.h"
#include "tools/palmtop/plain_read.h"

#include "platform/dos/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <map>
#include <system_error>

namespace runner {
namespace {

namespace fs = std::filesystem;

// The record: one "PATH<TAB>TARGET" line per link the runner made, the
// path relative to the drive. After them, in lines without a tab (which
// runners that keep no such lines pass over), what the last walk saw:
//   demo PATH, drive PATH          the two trees it compared
//   D DEV INO SEC NSEC REL         a folder of the demo tree, by its stat
//   L DEV INO SEC NSEC KEEP REL    the drive's entry where the demo has a
//   L - REL                        link, by its lstat, or none there
//   end                            the last line, so a record cut short
//                                  is walked again
// KEEP 1: the entry is a link the user pointed at a program of the same
// name, which the walk would take for the runner's own once that program
// is gone, so the check looks that it is still there.
using Record = std::map<std::string, std::string>;

struct Saved {
    Record links;
    std::string seen; // the lines without a tab, as written
};

// The whole file, read with the plain calls: it is read at every start.
std::string Slurp(const fs::path& file) {
    std::string text;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    palmtop::ReadAll(fd, &text);
    close(fd);
    return text;
}

Saved ReadRecord(const fs::path& file) {
    Saved saved;
    const std::string text = Slurp(file);
    // A last line without its line end was cut short: not ours to trust.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string_view line(text.data() + at, end - at);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            saved.seen.append(line).push_back('\n');
        else
            saved.links[std::string(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return saved;
}

bool WriteRecord(const fs::path& file, const Record& record, const std::string& seen) {
    const fs::path fresh = file.string() + ".new";
    std::FILE* f = std::fopen(fresh.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    for (const auto& [path, target] : record)
        ok = ok && std::fprintf(f, "%s\t%s\n", path.c_str(), target.c_str()) > 0;
    ok = ok && std::fputs(seen.c_str(), f) >= 0;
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

// One entry as the walk saw it: enough to tell that it was replaced or
// changed since, as either gives it another inode or a later change time.
std::string Stamp(const struct stat& st) {
    char text[96];
    std::snprintf(text, sizeof text, "%" PRIuMAX " %" PRIuMAX " %" PRIdMAX " %ld",
                  static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino),
                  static_cast<intmax_t>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
    return text;
}

// What the walk sees of the two trees, and whether the coarse clock has passed all of it:
// every change to it after the walk began is bound to give it a later
// change time.
struct Seen {
    std::string lines;
    timespec start{};
    bool clock_passed = true;

    void Note(const struct stat& st) {
        clock_passed = clock_passed && dos::CoarseClockPassed(st.st_ctim, start);
    }
    void Folder(const std::string& rel, const struct stat& st) {
        Note(st);
        lines += "D " + Stamp(st) + " " + rel + "\n";
    }
    void Entry(const std::string& rel, const struct stat* st, bool keep) {
        if (!st) {
            lines += "L - " + rel + "\n";
            return;
        }
        Note(*st);
        lines += "L " + Stamp(*st) + (keep ? " 1 " : " 0 ") + rel + "\n";
    }
};

// The position after `fields` blank-separated fields of `line` from `at`;
// npos when it has fewer.
size_t Skip(std::string_view line, size_t at, int fields) {
    for (; fields > 0 && at != std::string_view::npos; --fields)
        if ((at = line.find(' ', at)) != std::string_view::npos) ++at;
    return at;
}

constexpr int kStampFields = 4;

// Whether both trees are as the last walk saw them, by its lines: a look
// at each folder of the demo tree and at each entry of the drive where the
// demo has a link, instead of a walk that reads every folder. Looked at at
// every start, so with plain strings rather than paths.
bool Unchanged(std::string_view seen, const std::string& drive, const std::string& demo) {
    const std::string head = "demo " + demo + "\ndrive " + drive + "\n";
    constexpr std::string_view kEnd = "end\n";
    if (!seen.starts_with(head) || !seen.ends_with(kEnd)) return false;
    seen.remove_suffix(kEnd.size());
    struct stat st;
    std::string path;
    auto look = [&](const std::string& tree, std::string_view rel, bool follow) {
        path.assign(tree).append("/").append(rel);
        return (follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0;
    };
    for (size_t at = head.size(), end; at < seen.size(); at = end + 1) {
        end = seen.find('\n', at);
        const std::string_view line = seen.substr(at, end - at);
        if (line.size() < 4 || line[1] != ' ') return false;
        if (line[0] == 'L' && line.substr(2, 2) == "- ") {
            if (look(drive, line.substr(4), false) || errno != ENOENT) return false;
            continue;
        }
        const size_t rel = Skip(line, 2, kStampFields);
        if (rel == std::string_view::npos) return false;
        const std::string_view stamp = line.substr(2, rel - 3);
        if (line[0] == 'D') {
            if (!look(demo, line.substr(rel), true) || Stamp(st) != stamp) return false;
        } else if (line[0] == 'L' && rel + 2 <= line.size() && line[rel + 1] == ' ') {
            if (!look(drive, line.substr(rel + 2), false) || Stamp(st) != stamp ||
                (line[rel] == '1' && stat(path.c_str(), &st) != 0))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool FollowProduct(const fs::path& drive, const fs::path& demo, const fs::path& record_file,
                   std::string* error) {
    const Saved before = ReadRecord(record_file);
    if (Unchanged(before.seen, drive.string(), demo.string())) return true;
    Seen seen;
    clock_gettime(CLOCK_REALTIME_COARSE, &seen.start);
    seen.lines = "demo " + demo.string() + "\ndrive " + drive.string() + "\n";
    seen.clock_passed = Plain(demo.string()) && Plain(drive.string());
    struct stat st;
    if (stat(demo.c_str(), &st) == 0)
        seen.Folder(".", st);
    else
        seen.clock_passed = false;
    Record after;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(demo, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(demo);
        if (!it->is_symlink(ec)) {
            // Looked at before the iterator reads it: a change meanwhile
            // leaves a later time than the one kept.
            std::error_code kind;
            if (it->is_directory(kind) && stat(it->path().c_str(), &st) == 0) {
                seen.clock_passed = seen.clock_passed && Plain(rel.string());
                seen.Folder(rel.string(), st);
            }
            continue;
        }
        const fs::path text = fs::read_symlink(it->path(), ec);
        if (ec) break;
        // The demo drive's path is the program's own, free of links already.
        const fs::path want = (it->path().parent_path() / text).lexically_normal();
        const fs::path mine = drive / rel;
        const bool plain = Plain(rel.string()) && Plain(want.string());
        seen.clock_passed = seen.clock_passed && plain;
        if (lstat(mine.c_str(), &st) != 0) {
            seen.Entry(rel.string(), nullptr, false); // gone
            continue;
        }
        std::error_code look;
        const fs::path have = S_ISLNK(st.st_mode) ? fs::read_symlink(mine, look) : fs::path();
        if (!S_ISLNK(st.st_mode) || look || !plain) { // the user's file, or not for the record
            seen.Entry(rel.string(), &st, false);
            continue;
        }
        // Ours: pointed there by an earlier run; copied from the demo drive
        // as it stands; or, in a root from before the record was kept, a
        // link to a program of the same name that is no longer there.
        const auto made = before.links.find(rel.string());
        const bool same_name = have.filename() == want.filename();
        const bool there = fs::exists(mine, look);
        const bool ours = (made != before.links.end() && made->second == have.string()) ||
                          have == text || (!there && same_name);
        if (!ours) {
            seen.Entry(rel.string(), &st, same_name && there);
            continue;
        }
        if (have != want) {
            if (!Repoint(mine, want, ec)) {
                *error = mine.string() + ": " + ec.message();
                return false;
            }
            if (lstat(mine.c_str(), &st) != 0) seen.clock_passed = false;
        }
        seen.Entry(rel.string(), &st, false);
        after[rel.string()] = want.string();
    }
    if (ec) {
        *error = demo.string() + ": " + ec.message();
        return false;
    }
    // What the clock has not passed yet is walked again at the next start.
    const std::string lines = seen.clock_passed ? seen.lines + "end\n" : std::string();
    if ((after != before.links || lines != before.seen) &&
        !WriteRecord(record_file, after, lines)) {
        *error = record_file.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace runner

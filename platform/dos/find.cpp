#include "platform/dos/internal.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

namespace dos {

// A host time as DOS packs it, clamped to the years DOS can hold.
void PackTime(std::time_t t, uint16_t* date, uint16_t* time) {
    std::tm tm;
    bool known = localtime_r(&t, &tm) != nullptr;
    int year = known ? tm.tm_year + 1900 : (t < 0 ? 1970 : 9999);
    if (year < 1980) {
        *date = 1 << 5 | 1; // 1980-01-01
        *time = 0;
    } else if (year > 2107) {
        *date = 127 << 9 | 12 << 5 | 31; // 2107-12-31 23:59:58
        *time = 23 << 11 | 59 << 5 | 29;
    } else {
        *date = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
        *time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    }
}

namespace {

FindData::Match MatchOf(std::string name, const std::string& host, const struct stat& st) {
    FindData::Match m{std::move(name), host, HostAttributes(host, st), 0, 0, 0};
    PackTime(st.st_mtime, &m.wr_date, &m.wr_time);
    if (S_ISREG(st.st_mode))
        m.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX));
    return m;
}

// A search split into its folder's DOS path and the pattern of its last
// component.
struct Pattern {
    DosPath folder;
    std::string wanted;
};

Error ParsePattern(const machine::Image& image, std::string_view text, Pattern* out) {
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string_view::npos && text.size() >= 2 && text[1] == ':') cut = 1;
    std::string_view folder = cut == std::string_view::npos ? "" : text.substr(0, cut + 1);
    std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);
    if (Error e = ParsePath(image, folder, false, &out->folder)) return e;
    if (!DosComponent(last, true, &out->wanted)) out->wanted.clear(); // no name can match
    return kOk;
}

bool OneName(const std::string& wanted) {
    return !wanted.empty() && wanted.find_first_of("?*") == std::string::npos && wanted != "." &&
           wanted != "..";
}

// The folder a search looks in.
Error SearchFolder(const machine::Image& image, const Pattern& pattern, Resolved* dir) {
    if (Error e = Walk(image, pattern.folder, Use::kData, dir)) return e;
    return dir->exists && dir->is_dir ? kOk : kPathNotFound;
}

// The matches of a search in the folder `dir`, in find-first order.
Error Search(const machine::Image& image, const Resolved& dir, const Pattern& pattern,
             uint8_t attrib, std::vector<FindData::Match>* found) {
    const std::string& wanted = pattern.wanted;
    struct stat dir_st;
    if (stat(dir.host.c_str(), &dir_st) != 0 || !ReadSearchable(dir_st.st_mode))
        return kAccessDenied;
    if (wanted.empty()) return kOk;

    // Hidden, system and directory entries only when asked for; read-only
    // and archive do not matter.
    const uint8_t refused = (kHidden | kSystem | kDirectory) & ~attrib;
    const std::string root = DriveRoot(image, dir.drive);
    auto consider = [&](const std::string& name, const std::string& host) {
        struct stat st, own;
        if (!MatchesPattern(wanted, name) || lstat(host.c_str(), &own) != 0) return;
        if (!S_ISLNK(own.st_mode)) {
            st = own;
        } else if (stat(host.c_str(), &st) != 0) {
            return;
        } else if (LeadsOut(host, root)) {
            // Nothing of the outside shows: a link out (a program's, most
            // often) is listed by its kind with its own date and size 0.
            own.st_mode = (st.st_mode & S_IFMT) | (own.st_mode & ~S_IFMT);
            own.st_size = 0;
            st = own;
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return; // no DOS file
        FindData::Match m = MatchOf(name, host, st);
        if (!(m.attrib & refused)) found->push_back(std::move(m));
    };
    if (!dir.names.empty()) {
        consider(".", dir.host);
        consider("..", dir.host + "/..");
    }
    if (OneName(wanted)) {
        // One name: looked up as a path is, not matched against every
        // entry; an entry that leads out of the drive is still found, as
        // in a listing.
        std::string host;
        struct stat st;
        if (HostEntry(dir.host, dir_st, wanted, &host, &st) == kOk && !host.empty())
            consider(wanted, dir.host + "/" + host);
    } else {
        std::shared_ptr<const Listing> listing;
        if (Error e = ListFolder(dir.host, &listing)) return e;
        for (uint32_t i : listing->by_dos) {
            const ShortName& entry = listing->names[i];
            consider(entry.dos, dir.host + "/" + entry.host);
        }
    }
    std::reverse(found->begin(), found->end());
    return kOk;
}

// The size of a folder of some two thousand entries.
constexpr off_t kWatchedSize = 64 * 1024;

// The results of one-name searches (the launcher looks for each row's
// icon at every redraw), kept while nothing changed in the folders on
// their way. The kernel reports each change to a watched folder's entries
// and to the files in it (inotify) as it is made, so a kept result is
// checked by one read that finds nothing; a search walks the whole path.
// Where no watch can be set, every search is made anew.
class Watched {
  public:
    static Watched& Get() {
        static Watched watched;
        return watched;
    }
    bool usable() const { return fd_ >= 0; }

    // Drops every result when anything changed since the last look, and
    // says so.
    bool CatchUp() {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        while (read(fd_, buffer, sizeof buffer) > 0)
            changed = true;
        if (changed) {
            results_.clear();
            watching_.clear(); // a folder gone or moved is watched no longer
        }
        return changed;
    }
    // Watches the folders from `host` up to the drive's root `root`.
    bool WatchUp(std::string host, const std::string& root) {
        constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_ONLYDIR;
        if (watching_.count(host)) return true;
        for (std::string folder = host;; folder.resize(folder.rfind('/'))) {
            // The kernel marks every entry it holds of a folder a watch is
            // put on: a folder of thousands (its size tells) is not watched.
            struct stat st;
            if (stat(folder.c_str(), &st) != 0 || st.st_size > kWatchedSize ||
                inotify_add_watch(fd_, folder.c_str(), kChanges) < 0)
                return false;
            if (folder.size() <= root.size()) break;
        }
        watching_.insert(std::move(host));
        return true;
    }
    struct Result {
        Error error;
        std::vector<FindData::Match> found;
    };
    std::unordered_map<std::string, Result>& results() { return results_; }

  private:
    Watched() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Watched() {
        if (fd_ >= 0) close(fd_);
    }
    int fd_;
    std::unordered_map<std::string, Result> results_;
    std::unordered_set<std::string> watching_; // folders watched up to their roots
};

// More one-name searches than a program makes over and over.
constexpr size_t kKeptResults = 256;

void Take(FindData* find) {
    FindData::Match& m = find->pending.back();
    assert(m.name.size() < sizeof find->name);
    std::memcpy(find->name, m.name.c_str(), m.name.size() + 1);
    find->attrib = m.attrib;
    find->wr_time = m.wr_time;
    find->wr_date = m.wr_date;
    find->size = m.size;
    find->pending.pop_back();
}

} // namespace

Error FindFirst(const char* pattern, uint8_t attrib, FindData* find) {
    const machine::Image& image = machine::Current();
    find->pending.clear();
    // A device is found by its own name, in every folder that exists.
    std::string device;
    if (DeviceAt(image, pattern, &device) != Device::kNone) {
        find->pending.assign(1, FindData::Match{device, "/dev/null", 0, 0, 0, 0});
        PackTime(machine::Now(image), &find->pending[0].wr_date, &find->pending[0].wr_time);
        return FindNext(find);
    }
    Pattern p;
    Resolved dir;
    if (Error e = ParsePattern(image, pattern, &p)) return e;
    Watched& watched = Watched::Get();
    if (!OneName(p.wanted) || !watched.usable()) {
        if (Error e = SearchFolder(image, p, &dir)) return e;
        if (Error e = Search(image, dir, p, attrib, &find->pending)) return e;
        return FindNext(find);
    }
    std::string key = DriveRoot(image, p.folder.drive);
    for (const std::string& name : p.folder.names)
        key += "\\" + name;
    key += "\\" + p.wanted + "/" + std::to_string(attrib);
    watched.CatchUp();
    auto it = watched.results().find(key);
    if (it == watched.results().end()) {
        // The folders are watched before the search that is kept, so that
        // a change made while it runs is reported; when one changed since
        // the folder was walked, it is walked again.
        Error e = SearchFolder(image, p, &dir);
        const std::string root = DriveRoot(image, p.folder.drive);
        if (e == kOk && !watched.WatchUp(dir.host, root)) {
            if (Error e = Search(image, dir, p, attrib, &find->pending)) return e;
            return FindNext(find);
        }
        if (watched.CatchUp()) e = SearchFolder(image, p, &dir);
        std::vector<FindData::Match> found;
        if (e == kOk) e = Search(image, dir, p, attrib, &found);
        if (watched.results().size() >= kKeptResults) watched.results().clear();
        it = watched.results().emplace(std::move(key), Watched::Result{e, std::move(found)}).first;
    }
    if (it->second.error) return it->second.error;
    find->pending = it->second.found;
    if (find->pending.empty()) return kNoMoreFiles;
    Take(find);
    return kOk;
}

Error FindNext(FindData* find) {
    struct stat st;
    // A file deleted since the search began is no longer there to be found.
    while (!find->pending.empty() && lstat(find->pending.back().host.c_str(), &st) != 0)
        find->pending.pop_back();
    if (find->pending.empty()) return kNoMoreFiles;
    Take(find);
    return kOk;
}

} // namespace dos

#include "platform/dos/internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <unordered_map>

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

// How a stamp is looked at: a file found by lstat, and where it is a link
// by stat too; a folder by stat, so that one reached through a link is the
// folder itself.
enum class Look { kOwn, kFollowed };

// What a kept search result depends on: the folder searched or a file it
// found, as it was when the search was made.
struct Stamp {
    std::string host;
    Look look;
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime, ctime;
};

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const Stamp& s, const struct stat& st) {
    return s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size &&
           Same(s.mtime, st.st_mtim) && Same(s.ctime, st.st_ctim);
}

// The results of one-name searches (the launcher looks for each row's
// icon at every redraw), kept while what they depend on keeps its change
// times: a kept result costs one stat where a search walks the whole path.
// A result is kept only when every one of those times is older than the
// clock's tick at the search's start, so a change made since is bound to
// give a later time. (A watch through the kernel would report changes
// without asking, but ending a program that holds one waits for the kernel
// to tear it down, which costs several program starts.)
struct KeptResult {
    Error error;
    std::vector<FindData::Match> found;
    std::vector<Stamp> stamps;
};

std::unordered_map<std::string, KeptResult>& KeptResults() {
    static std::unordered_map<std::string, KeptResult> kept;
    return kept;
}

bool StillHolds(const KeptResult& kept) {
    struct stat st;
    for (const Stamp& s : kept.stamps) {
        const int got = s.look == Look::kOwn ? lstat(s.host.c_str(), &st) : stat(s.host.c_str(), &st);
        if (got != 0 || !Unchanged(s, st)) return false;
    }
    return true;
}

// The stamps a result of a search in the host folder `folder` is checked
// by; false when one changed in the tick that began at `start`, or cannot
// be looked at.
//
// A result that found a file depends on that file alone: the host's walk
// of its path proves that every folder on the way still leads there, and a
// file put in its place is another inode or has other times. A result that
// found nothing depends on its folder: an entry added, removed or renamed
// in it changes its times, and a folder put in its place (one on the way
// renamed and another made) is another inode. What this misses, where a
// stamp of every folder up to the root would not, is only what a host
// program can do and DOS cannot: an entry made beside one on the way that
// DOS would take for it (a case twin such as DOC beside doc, or a host name
// that is another file's alias), a folder on the way made unreadable, or
// one replaced by a link to itself moved elsewhere. DOS's creates and
// renames reach the entry its name already has, and it makes no links and
// takes no read permission away.
bool StampsOf(const std::string& folder, const std::vector<FindData::Match>& found,
              const timespec& start, std::vector<Stamp>* stamps) {
    struct stat st;
    auto add = [&](const std::string& path, Look look) {
        const int got = look == Look::kOwn ? lstat(path.c_str(), &st) : stat(path.c_str(), &st);
        if (got != 0 || !Settled(st.st_mtim, start) || !Settled(st.st_ctim, start)) return false;
        stamps->push_back(
            Stamp{path, look, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim});
        return true;
    };
    if (found.empty()) return add(folder, Look::kFollowed);
    for (const FindData::Match& m : found) {
        if (!add(m.host, Look::kOwn)) return false;
        if (S_ISLNK(st.st_mode) && !add(m.host, Look::kFollowed)) return false;
    }
    return true;
}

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
    if (!OneName(p.wanted)) {
        if (Error e = SearchFolder(image, p, &dir)) return e;
        if (Error e = Search(image, dir, p, attrib, &find->pending)) return e;
        return FindNext(find);
    }
    const std::string root = DriveRoot(image, p.folder.drive);
    std::string key = root;
    for (const std::string& name : p.folder.names)
        key += "\\" + name;
    key += "\\" + p.wanted + "/" + std::to_string(attrib);
    auto& kept = KeptResults();
    auto it = kept.find(key);
    if (it == kept.end() || !StillHolds(it->second)) {
        if (it != kept.end()) kept.erase(it);
        timespec start;
        clock_gettime(CLOCK_REALTIME_COARSE, &start);
        // A search whose folder is not there is made anew each time.
        if (Error e = SearchFolder(image, p, &dir)) return e;
        KeptResult result;
        result.error = Search(image, dir, p, attrib, &result.found);
        if (!StampsOf(dir.host, result.found, start, &result.stamps)) {
            if (result.error) return result.error;
            find->pending = std::move(result.found);
            return FindNext(find);
        }
        if (kept.size() >= kKeptResults) kept.clear();
        it = kept.emplace(std::move(key), std::move(result)).first;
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

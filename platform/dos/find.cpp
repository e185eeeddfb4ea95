#include "platform/dos/internal.h"
#include "platform/dos/notice.h"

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

// A search that admits hidden and system entries and gives neither their
// attributes nor their dates back (a file's stamp) spares reading and
// working them out: the type is in the stat.
enum class Stored { kRead, kNotNeeded };

FindData::Match MatchOf(std::string name, const std::string& host, const struct stat& st,
                        Stored stored) {
    const uint8_t attrib = stored == Stored::kRead ? HostAttributes(host, st) : ModeAttributes(st);
    FindData::Match m{std::move(name), host, attrib, 0, 0, 0};
    if (stored == Stored::kRead) PackTime(st.st_mtime, &m.wr_date, &m.wr_time);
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

// Whether a search's result is kept: a search for one name, or for none (a
// last component that is no DOS name, such as ".ICN", which the launcher
// tries for an entry without a program), whose result depends on a file or
// a folder alone. Never a device's name: whether a device is found goes
// by its folder being there, and a kept search is looked up before
// devices are.
bool Keepable(const std::string& wanted) {
    return wanted.empty() || (OneName(wanted) && DeviceNamed(wanted, nullptr) == Device::kNone);
}

// How a stamp is looked at again: an entry by lstat, and where it is a
// link by stat too; a folder by stat, so that one reached through a link
// is the folder itself.
enum class Look { kOwn, kFollowed };

// What a kept search result depends on, as it was when the search was made.
struct Stamp {
    std::string host;
    Look look;
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime, ctime;
    bool other_names; // a file with more names (hard links) than this one
};

Stamp StampOf(const std::string& host, Look look, const struct stat& st) {
    return Stamp{host,       look,       st.st_dev,  st.st_ino,
                 st.st_size, st.st_mtim, st.st_ctim, !S_ISDIR(st.st_mode) && st.st_nlink > 1};
}

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const Stamp& s, const struct stat& st) {
    return s.dev == st.st_dev && s.ino == st.st_ino && s.size == st.st_size &&
           Same(s.mtime, st.st_mtim) && Same(s.ctime, st.st_ctim);
}

// What a kept search's result depends on: the stats it was made from.
// An entry the name leads to, found or refused for its attributes: its
// lstat, and for a link the stat of where it leads; the host's walk of that
// path proves every folder on the way still leads there, and an entry put
// in its place is another inode or has other times. No entry: the folder's
// stat, as an entry added, removed or renamed in it changes its times, and
// a folder put in its place (one on the way renamed and another made) is
// another inode. What this misses, where a stamp of every folder up to the
// root would not, is only what a host program can do and DOS cannot: an
// entry made beside one on the way that DOS would take for it (a case twin
// such as DOC beside doc, or a host name that is another file's alias), a
// folder on the way made unreadable, or one replaced by a link to itself
// moved elsewhere. DOS's creates and renames reach the entry its name
// already has, and it makes no links and takes no read permission away.
struct Depends {
    std::vector<Stamp> stamps;
    bool known = true; // false after a dangling link: where it would lead is not watched
};

// The folder a search looks in, and its stat.
Error SearchFolder(const machine::Image& image, const Pattern& pattern, Resolved* dir,
                   struct stat* dir_st) {
    if (Error e = Walk(image, pattern.folder, Use::kData, dir, dir_st)) return e;
    return dir->exists && dir->is_dir ? kOk : kPathNotFound;
}

// The matches of a search in the folder `dir` (whose stat is `dir_st`), in
// find-first order; for a kept search, what the result depends on goes to
// `depends` when given.
Error Search(const machine::Image& image, const Resolved& dir, const struct stat& dir_st,
             const Pattern& pattern, uint8_t attrib, std::vector<FindData::Match>* found,
             Depends* depends, Stored stored = Stored::kRead) {
    assert(stored == Stored::kRead || (attrib & (kHidden | kSystem)) == (kHidden | kSystem));
    const std::string& wanted = pattern.wanted;
    auto depend = [depends](const std::string& host, Look look, const struct stat& st) {
        if (depends) depends->stamps.push_back(StampOf(host, look, st));
    };
    // A folder DOS may not read, or a name no entry can have: the result
    // depends on the folder alone.
    if (!ReadSearchable(dir_st.st_mode) || wanted.empty()) {
        depend(dir.host, Look::kFollowed, dir_st);
        return ReadSearchable(dir_st.st_mode) ? kOk : kAccessDenied;
    }

    // Hidden, system and directory entries only when asked for; read-only
    // and archive do not matter.
    const uint8_t refused = (kHidden | kSystem | kDirectory) & ~attrib;
    const std::string root = DriveRoot(image, dir.drive);
    // `own_known`: the entry's lstat when the lookup just took it.
    auto consider = [&](const std::string& name, const std::string& host,
                        const struct stat* own_known) {
        struct stat st, own;
        if (!MatchesPattern(wanted, name)) return;
        if (own_known)
            own = *own_known;
        else if (lstat(host.c_str(), &own) != 0)
            return;
        depend(host, Look::kOwn, own);
        if (!S_ISLNK(own.st_mode)) {
            st = own;
        } else if (stat(host.c_str(), &st) != 0) {
            if (depends) depends->known = false;
            return;
        } else {
            depend(host, Look::kFollowed, st);
            if (LeadsOut(host, root)) {
                // Nothing of the outside shows: a link out (a program's,
                // most often) is listed by its kind with its own date and
                // size 0.
                own.st_mode = (st.st_mode & S_IFMT) | (own.st_mode & ~S_IFMT);
                own.st_size = 0;
                st = own;
            }
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return; // no DOS file
        FindData::Match m = MatchOf(name, host, st, stored);
        if (!(m.attrib & refused)) found->push_back(std::move(m));
    };
    if (OneName(wanted)) {
        // One name: looked up as a path is, not matched against every
        // entry; an entry that leads out of the drive is still found, as
        // in a listing.
        std::string host;
        struct stat st;
        if (HostEntry(dir.host, dir_st, wanted, &host, &st) == kOk && !host.empty())
            consider(wanted, HostPath(dir.host, host), &st);
        else
            depend(dir.host, Look::kFollowed, dir_st);
        return kOk;
    }
    if (!dir.names.empty()) {
        consider(".", dir.host, nullptr);
        consider("..", dir.host + "/..", nullptr);
    }
    std::shared_ptr<const Listing> listing;
    if (Error e = ListFolder(dir.host, &listing)) return e;
    for (uint32_t i : listing->by_dos) {
        const ShortName& entry = listing->names[i];
        consider(entry.dos, HostPath(dir.host, entry.host), nullptr);
    }
    std::reverse(found->begin(), found->end());
    return kOk;
}

// The results of searches for one name or none (the launcher looks for
// each row's icon at every redraw), kept while what they depend on keeps
// its change times: a kept result costs one or two stats where a search
// walks the whole path. A result is kept only when every one of those
// times is older than the clock's tick at the search's start, so a change
// made since is bound to give a later time. A file's stamp looked at
// again, once the program asked for it (WatchStamps), is watched by the
// host's change notices where they can be had: while no notice came since
// its stats last held, it holds without them.
enum class Watched : uint8_t { kNotYet, kYes, kCannot };
struct KeptResult {
    Error error;
    std::vector<FindData::Match> found;
    std::vector<Stamp> stamps;
    Watched watched = Watched::kNotYet;
    uint64_t held_at = 0; // the notices counted when its stats last held
};

// Never destroyed: a program's end need not take its caches apart.
std::unordered_map<std::string, KeptResult>& KeptResults() {
    static auto* kept = new std::unordered_map<std::string, KeptResult>;
    return *kept;
}

bool StillHolds(const KeptResult& kept) {
    struct stat st;
    for (const Stamp& s : kept.stamps) {
        const int got =
            s.look == Look::kOwn ? lstat(s.host.c_str(), &st) : stat(s.host.c_str(), &st);
        if (got != 0 || !Unchanged(s, st)) return false;
    }
    return true;
}

// Asks for notices of every change that could alter a kept result: in the
// folder of each entry it stamps, or in the folder it stamps, and on the
// way to them from the drive's folder `root`. Not where it stamps where a
// link leads, which may be anywhere, nor a file of more names than one: a
// write through another name is a notice in that name's folder only.
bool Watch(const std::string& root, const KeptResult& kept) {
    for (const Stamp& s : kept.stamps) {
        const bool link = std::any_of(kept.stamps.begin(), kept.stamps.end(), [&s](const Stamp& o) {
            return o.look != s.look && o.host == s.host;
        });
        if (link || s.other_names) return false;
        const std::string folder =
            s.look == Look::kOwn ? s.host.substr(0, s.host.rfind('/')) : s.host;
        if (!WatchFolders(root, folder)) return false;
    }
    return true;
}

// Whether no stamp changed in the tick that began at `start`.
bool AllPastCoarseClock(const Depends& depends, const timespec& start) {
    return depends.known &&
           std::all_of(depends.stamps.begin(), depends.stamps.end(), [&start](const Stamp& s) {
               return CoarseClockPassed(s.mtime, start) && CoarseClockPassed(s.ctime, start);
           });
}

// More one-name searches than a program makes over and over.
constexpr size_t kKeptResults = 256;

// Gives `m` as the match found.
void Give(const FindData::Match& m, FindData* find) {
    assert(m.name.size() < sizeof find->name);
    std::memcpy(find->name, m.name.c_str(), m.name.size() + 1);
    find->attrib = m.attrib;
    find->wr_time = m.wr_time;
    find->wr_date = m.wr_date;
    find->size = m.size;
}

void Take(FindData* find) {
    Give(find->pending.back(), find);
    find->pending.pop_back();
}

// What a kept search gives.
Error Found(const KeptResult& result, FindData* find) {
    if (result.error) return result.error;
    if (result.found.empty()) return kNoMoreFiles;
    // One name has one match: nothing is left for FindNext.
    assert(result.found.size() == 1);
    Give(result.found.back(), find);
    return kOk;
}

// The key a search is kept under: its text and attributes with what gives
// the text its meaning, the folder of its drive and the drive's current
// folder, so that a search made again is known before it is parsed; ""
// when the text names no drive there is.
constexpr char kStampOnly = 's'; // after a key: GetFileStamp's own result

std::string KeyOf(const machine::Image& image, std::string_view text, uint8_t attrib) {
    int drive = image.dos.current_drive;
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0];
        drive = letter - 'A';
    }
    if (drive < 0 || drive >= machine::kDrives) return "";
    const machine::DosState& dos = image.dos;
    const std::string_view root(dos.root[drive], strnlen(dos.root[drive], sizeof dos.root[drive]));
    const std::string_view cwd(dos.cwd[drive], strnlen(dos.cwd[drive], sizeof dos.cwd[drive]));
    if (root.empty()) return "";
    std::string key;
    key.reserve(root.size() + cwd.size() + text.size() + 5); // and GetFileStamp's mark
    key.append(root).append(1, '\0').append(cwd).append(1, '\0').append(text);
    key.append(1, '\0').append(1, static_cast<char>(attrib));
    return key;
}

// The stamp of the file a one-name search found: of where it leads, for a
// link (the last stamp taken of its host path).
Error StampOfFound(const KeptResult& result, bool settled, FileStamp* stamp) {
    if (result.error) return result.error;
    if (result.found.empty() || (result.found.back().attrib & kDirectory)) return kFileNotFound;
    const std::string& host = result.found.back().host;
    auto seen = std::find_if(result.stamps.rbegin(), result.stamps.rend(),
                             [&host](const Stamp& s) { return s.host == host; });
    if (seen == result.stamps.rend()) return kFileNotFound;
    stamp->device = seen->dev;
    stamp->inode = seen->ino;
    stamp->size = static_cast<uint64_t>(seen->size);
    stamp->changed_sec = seen->ctime.tv_sec;
    stamp->changed_nsec = seen->ctime.tv_nsec;
    stamp->settled = settled;
    return kOk;
}

} // namespace

// The one-name search FindFirst keeps, with hidden and system files: a
// name looked at again costs the stats that tell its entry unchanged, and
// those stats are the stamp.
Error GetFileStamp(const char* path, FileStamp* stamp) {
    const machine::Image& image = machine::Current();
    constexpr uint8_t kAnyFile = kHidden | kSystem;
    auto& kept = KeptResults();
    // Kept apart from FindFirst's results of the same search, which hold
    // the stored attributes this one does not read (no key of FindFirst's
    // ends so: its pattern holds no NUL). A kept search is looked up
    // before devices are, as no device's name is kept.
    std::string key = KeyOf(image, path, kAnyFile);
    if (!key.empty()) key += kStampOnly;
    auto it = key.empty() ? kept.end() : kept.find(key);
    if (it == kept.end() && DeviceAt(image, path, nullptr) != Device::kNone) return kFileNotFound;
    // A result is kept only once the clock has passed what it saw.
    if (it != kept.end()) {
        KeptResult& r = it->second;
        if (r.watched == Watched::kYes && r.held_at == Notices())
            return StampOfFound(r, true, stamp);
        // The watches are asked for before the stats they stand for are
        // taken, and again after a notice (a folder watched may have been
        // replaced by another).
        if (r.watched != Watched::kCannot && StampsWatched())
            r.watched = Watch(it->first.substr(0, it->first.find('\0')), r) ? Watched::kYes
                                                                            : Watched::kCannot;
        const uint64_t notices = Notices();
        if (StillHolds(r)) {
            r.held_at = notices;
            return StampOfFound(r, true, stamp);
        }
        kept.erase(it);
    }
    timespec start;
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    Pattern p;
    Resolved dir;
    struct stat dir_st;
    if (Error e = ParsePattern(image, path, &p)) return e;
    if (!OneName(p.wanted) || !Keepable(p.wanted)) return kFileNotFound; // no one file
    if (Error e = SearchFolder(image, p, &dir, &dir_st)) return e;
    KeptResult result;
    Depends depends;
    result.error =
        Search(image, dir, dir_st, p, kAnyFile, &result.found, &depends, Stored::kNotNeeded);
    const bool settled = !key.empty() && AllPastCoarseClock(depends, start);
    result.stamps = std::move(depends.stamps);
    if (!settled) return StampOfFound(result, false, stamp);
    if (kept.size() >= kKeptResults) kept.clear();
    return StampOfFound(kept.emplace(std::move(key), std::move(result)).first->second, true, stamp);
}

std::string StampedHost(const char* path) {
    const machine::Image& image = machine::Current();
    std::string key = KeyOf(image, path, kHidden | kSystem);
    if (key.empty()) return "";
    const auto it = KeptResults().find(key + kStampOnly);
    if (it == KeptResults().end() || it->second.error || it->second.found.empty()) return "";
    return it->second.found.back().host;
}

Error FindFirst(const char* pattern, uint8_t attrib, FindData* find) {
    const machine::Image& image = machine::Current();
    find->pending.clear();
    auto& kept = KeptResults();
    std::string key = KeyOf(image, pattern, attrib);
    auto it = key.empty() ? kept.end() : kept.find(key);
    if (it != kept.end() && StillHolds(it->second)) return Found(it->second, find);
    if (it != kept.end()) kept.erase(it);
    timespec start;
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    // A device is found by its own name, in every folder that exists.
    std::string device;
    if (DeviceAt(image, pattern, &device) != Device::kNone) {
        find->pending.assign(1, FindData::Match{device, "/dev/null", 0, 0, 0, 0});
        PackTime(machine::Now(image), &find->pending[0].wr_date, &find->pending[0].wr_time);
        return FindNext(find);
    }
    Pattern p;
    Resolved dir;
    struct stat dir_st;
    if (Error e = ParsePattern(image, pattern, &p)) return e;
    if (Error e = SearchFolder(image, p, &dir, &dir_st)) return e;
    if (!Keepable(p.wanted)) {
        if (Error e = Search(image, dir, dir_st, p, attrib, &find->pending, nullptr)) return e;
        return FindNext(find);
    }
    // A search whose folder is not there is made anew each time.
    KeptResult result;
    Depends depends;
    result.error = Search(image, dir, dir_st, p, attrib, &result.found, &depends);
    if (key.empty() || !AllPastCoarseClock(depends, start)) {
        if (result.error) return result.error;
        if (result.found.empty()) return kNoMoreFiles;
        find->pending = std::move(result.found);
        Take(find);
        return kOk;
    }
    result.stamps = std::move(depends.stamps);
    if (kept.size() >= kKeptResults) kept.clear();
    return Found(kept.emplace(std::move(key), std::move(result)).first->second, find);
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

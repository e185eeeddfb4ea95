// A folder's DOS names, read once per folder and kept while the folder is
// unchanged, and the aliases long host names were given, kept in the
// palmtop's root folder so that each stays with its file, as a FAT volume
// with long names stores the short name with the file.
#include "platform/dos/internal.h"
#include "platform/machine/lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>

namespace dos {
namespace {

// More folders than a program works in at once; past it the cache starts
// afresh, so a walk over a whole drive does not hold every listing.
constexpr size_t kCachedFolders = 64;
// Folders of this many entries and more have their irregular names kept in
// the root folder, as reading them costs more than reading that.
constexpr size_t kIndexedEntries = 256;

std::string& StoreFolder() {
    static std::string folder = [] {
        const char* image = std::getenv(machine::kMachineVariable);
        if (!image || !*image) return std::string();
        std::string path = image;
        size_t slash = path.rfind('/');
        return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/names";
    }();
    return folder;
}

// The file that keeps a folder's aliases: named by a hash of the folder's
// host path, which it holds first to tell folders apart.
std::string StoreFile(const std::string& folder) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : folder)
        hash = (hash ^ c) * 1099511628211ull;
    char name[24];
    std::snprintf(name, sizeof name, "/%016" PRIx64, hash);
    return StoreFolder() + name;
}

// The whole of a small file, "" when there is none.
std::string ReadAll(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[8192];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

// What the root folder keeps of a folder: the aliases its long host names
// were given, and for a big folder the names of every entry that is not
// found by its DOS name in upper or lower case, with the state of the
// folder (its stamp) they were taken from, so that a program can tell a
// name is missing without reading the folder.
struct Kept {
    std::shared_ptr<const KeptNames> names = std::make_shared<const KeptNames>(); // by host name
    std::string stamp; // "" when the names are not known to be all
};

// What this program last read or wrote of each folder's kept names, with
// the bytes they were read from: a reading that finds the same bytes takes
// the names as they are, rather than parsing a big folder's thousands
// again. A change through DOS most often gives the folder a new stamp and
// leaves its names as they were.
struct KeptFile {
    std::string names_text;
    std::shared_ptr<const KeptNames> names;
};

// The caches of this file are never destroyed: a program's end need not
// take them apart.
std::unordered_map<std::string, KeptFile>& KeptFiles() {
    static auto* files = new std::unordered_map<std::string, KeptFile>;
    return *files;
}

void RememberNames(const std::string& folder, std::string_view text,
                   std::shared_ptr<const KeptNames> names) {
    auto& files = KeptFiles();
    if (files.size() >= kCachedFolders) files.clear();
    files[folder] = KeptFile{std::string(text), std::move(names)};
}

// The folder's path, the stamp, then DOS name and host name in turn, each
// ended by a null byte (a host name may hold any other byte).
Kept LoadKept(const std::string& folder) {
    Kept kept;
    if (StoreFolder().empty()) return kept;
    const std::string text = ReadAll(StoreFile(folder));
    const size_t path_end = text.find('\0');
    const size_t stamp_end =
        path_end == std::string::npos ? path_end : text.find('\0', path_end + 1);
    if (stamp_end == std::string::npos || text.compare(0, path_end, folder) != 0)
        return kept; // none, or another folder's file
    kept.stamp = text.substr(path_end + 1, stamp_end - path_end - 1);
    const std::string_view names_text = std::string_view(text).substr(stamp_end + 1);
    auto known = KeptFiles().find(folder);
    if (known != KeptFiles().end() && known->second.names_text == names_text) {
        kept.names = known->second.names;
        return kept;
    }
    // Written in order of host names, so each goes in at the end.
    auto names = std::make_shared<KeptNames>();
    for (size_t at = 0;;) {
        const size_t dos_end = names_text.find('\0', at);
        const size_t host_end =
            dos_end == std::string_view::npos ? dos_end : names_text.find('\0', dos_end + 1);
        if (host_end == std::string_view::npos) break;
        names->emplace_hint(names->end(), names_text.substr(dos_end + 1, host_end - dos_end - 1),
                            names_text.substr(at, dos_end - at));
        at = host_end + 1;
    }
    kept.names = std::move(names);
    RememberNames(folder, names_text, kept.names);
    return kept;
}

// The state of a folder that any change to its entries changes; every
// stamp is as long as every other, so a new one can take an old one's place.
std::string StampOf(const struct stat& st) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%020ju %020ju %020jd %09ld",
                  static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino),
                  static_cast<intmax_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return stamp;
}

// An entry a lookup by the upper- or lower-case spelling of its DOS name
// does not find.
bool Irregular(const std::string& host, const std::string& dos) {
    return host != dos && host != Lower(dos);
}

// An entry whose DOS name is not its host name in upper case got an alias.
bool Aliased(const ShortName& n) {
    return n.dos != Upper(n.host);
}

// Writes the stamp of the file that keeps a folder's names in place of
// its old one of the same length.
bool RestampKept(const std::string& folder, const std::string& stamp) {
    const int fd = open(StoreFile(folder).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const off_t at = static_cast<off_t>(folder.size() + 1);
    bool ok = pwrite(fd, stamp.data(), stamp.size(), at) == static_cast<ssize_t>(stamp.size());
    return close(fd) == 0 && ok;
}

// Writes what is kept of a folder, dropping the names of files that are
// gone; a reader finds the old file, none, or the new one, never a part.
// False when the palmtop's root cannot keep them. `on_disk`: what the file
// holds, read under the machine lock that the caller holds as every writer
// does. When only its stamp is to change (a change through DOS to an entry
// that is not among the names), the new stamp is written over the old one
// in place, which spares making the file anew: each new file is one more
// inode for the file system to find room for, dear in a folder of many. A
// reader meanwhile may find the stamp half written, which is no state of
// the folder, so that reader reads the folder itself.
bool SaveKept(const std::string& folder, std::shared_ptr<const KeptNames> names,
              const std::string& stamp, const Kept* on_disk = nullptr) {
    if (on_disk && on_disk->names == names && !on_disk->stamp.empty() &&
        on_disk->stamp.size() == stamp.size() && RestampKept(folder, stamp))
        return true;
    std::string text = folder + '\0' + stamp + '\0';
    const size_t header = text.size();
    for (const auto& [host, dos] : *names)
        text += dos + '\0' + host + '\0';
    mkdir(StoreFolder().c_str(), 0777);
    const std::string file = StoreFile(folder);
    const std::string temp = file + "." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = close(fd) == 0 && ok;
    // The old file goes first: a file system may write a file renamed over
    // another through to the disk at once. A reader meanwhile finds none,
    // which only means reading the folder itself.
    if (ok) unlink(file.c_str());
    ok = ok && std::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    if (ok) RememberNames(folder, std::string_view(text).substr(header), std::move(names));
    return ok;
}

// The names of a listing that are kept: the irregular ones.
KeptNames KeptOf(const std::vector<ShortName>& names) {
    KeptNames kept;
    for (const ShortName& n : names)
        if (!n.dos.empty() && Irregular(n.host, n.dos)) kept.emplace(n.host, n.dos);
    return kept;
}

// Whether an alias in `names` is not the one kept for its host name.
bool GivesNew(const std::vector<ShortName>& names, const KeptNames& kept) {
    for (const ShortName& n : names) {
        if (!Aliased(n)) continue;
        auto k = kept.find(n.host);
        if (k == kept.end() || k->second != n.dos) return true;
    }
    return false;
}

// The host names of a folder's entries, "." and ".." and scratch files left
// out.
Error HostNames(const std::string& folder, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return kAccessDenied;
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            !std::string_view(e->d_name).starts_with(kScratchPrefix))
            names->emplace_back(e->d_name);
    closedir(dir);
    return kOk;
}

// Reads a folder (whose stat is `st`) and gives its new long names their
// aliases; `loaded`, when given, is what the root folder keeps of it, read
// just before. Aliases are given under the machine lock, on a second reading of
// the folder and of the kept names, so two programs never give one alias
// twice and neither drops the other's. A big folder's irregular names are
// kept with its stamp once the coarse clock has passed its last change
// (`clock_passed`).
Error Read(const std::string& folder, const struct stat& st, bool clock_passed, Listing* listing,
           const Kept* loaded) {
    std::vector<std::string> hosts;
    if (Error e = HostNames(folder, &hosts)) return e;
    Kept kept = loaded ? *loaded : LoadKept(folder);
    listing->names = ShortNames(std::move(hosts), *kept.names);
    const bool big = listing->names.size() >= kIndexedEntries;
    const std::string stamp = StampOf(st);
    if (!StoreFolder().empty() &&
        (GivesNew(listing->names, *kept.names) || (big && clock_passed && kept.stamp != stamp))) {
        machine::Locked lock(machine::Current());
        if (Error e = HostNames(folder, &hosts)) return e;
        kept = LoadKept(folder);
        listing->names = ShortNames(std::move(hosts), *kept.names);
        // The stamp holds only when nothing changed since `st` was taken.
        struct stat now;
        const bool same =
            clock_passed && big && stat(folder.c_str(), &now) == 0 && StampOf(now) == stamp;
        if (GivesNew(listing->names, *kept.names) || (same && kept.stamp != stamp))
            SaveKept(folder, std::make_shared<const KeptNames>(KeptOf(listing->names)),
                     same ? stamp : "");
    }
    listing->by_dos.resize(listing->names.size());
    for (uint32_t i = 0; i < listing->by_dos.size(); ++i)
        listing->by_dos[i] = i;
    std::sort(listing->by_dos.begin(), listing->by_dos.end(), [listing](uint32_t a, uint32_t b) {
        return listing->names[a].dos < listing->names[b].dos;
    });
    return kOk;
}

// What this program knows of a folder in the state its stat gave: the
// whole listing, or while it has not been read the names looked up in it
// one by one, each with the host name it led to ("" for none).
struct Cached {
    dev_t dev;
    ino_t ino;
    timespec mtime;
    std::shared_ptr<Listing> listing;
    std::unordered_map<std::string, std::string> spelled;
    // Whether any later change is bound to give the folder another time:
    // not for a listing this program brought up to date in the tick of its
    // own change, which another program may change again unseen.
    bool clock_passed = true;
};

// More names than a program looks up one by one in a folder it has not
// read; past it they are learnt afresh.
constexpr size_t kSpelledNames = 256;

bool Current(const Cached& c, const struct stat& st) {
    return c.dev == st.st_dev && c.ino == st.st_ino && c.mtime.tv_sec == st.st_mtim.tv_sec &&
           c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// Applies one change to a listing; false when the listing does not hold
// what the change takes away.
bool Apply(Listing& listing, const FolderEdit& edit) {
    auto by_name = [&listing](uint32_t i, std::string_view n) { return listing.names[i].dos < n; };
    if (!edit.removed.empty()) {
        auto at = std::lower_bound(listing.by_dos.begin(), listing.by_dos.end(),
                                   std::string_view(edit.removed_dos), by_name);
        if (at == listing.by_dos.end() || listing.names[*at].host != edit.removed) return false;
        listing.names[*at] = ShortName{}; // left in place: the other indexes stay
        listing.by_dos.erase(at);
    }
    if (!edit.added.empty()) {
        if (listing.Find(edit.added_dos)) return false;
        auto at = std::lower_bound(listing.by_dos.begin(), listing.by_dos.end(),
                                   std::string_view(edit.added_dos), by_name);
        listing.by_dos.insert(at, static_cast<uint32_t>(listing.names.size()));
        listing.names.push_back(ShortName{edit.added, edit.added_dos});
    }
    return true;
}

std::unordered_map<std::string, Cached>& Cache() {
    static auto* cache = new std::unordered_map<std::string, Cached>;
    return *cache;
}

// The listing of a folder as FolderListing gives it; `loaded` as with Read.
Error ListingOf(const std::string& folder, const struct stat& st, const Kept* loaded,
                std::shared_ptr<const Listing>* out) {
    auto& cache = Cache();
    auto it = cache.find(folder);
    if (it != cache.end() && Current(it->second, st) && it->second.listing) {
        *out = it->second.listing;
        return kOk;
    }
    timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // A folder changed in the clock's current tick may change again
    // unseen: its listing is read anew until the tick has passed.
    const bool clock_passed = CoarseClockPassed(st.st_mtim, now);
    auto listing = std::make_shared<Listing>();
    if (Error e = Read(folder, st, clock_passed, listing.get(), loaded)) return e;
    *out = listing;
    if (!clock_passed) {
        if (it != cache.end()) cache.erase(it);
        return kOk;
    }
    if (cache.size() >= kCachedFolders) cache.clear();
    cache[folder] = Cached{st.st_dev, st.st_ino, st.st_mtim, std::move(listing), {}};
    return kOk;
}

} // namespace

static bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether every change to the folder after `now` is bound to give it a
// later change time than `changed`. The kernel stamps a change with a
// clock of this coarse resolution, so a change in the same tick as the
// last one may leave the time as it was; a file system that keeps whole
// seconds (a stamp without nanoseconds) may be two seconds behind.
bool CoarseClockPassed(const timespec& changed, const timespec& now) {
    if (changed.tv_nsec == 0) return changed.tv_sec + 2 <= now.tv_sec;
    return Before(changed, now);
}

void KeepShortNamesIn(const std::string& folder) {
    StoreFolder() = folder;
    Cache().clear();
    KeptFiles().clear();
}

FolderEdit Entry(const Resolved& r, bool added) {
    const size_t slash = r.host.rfind('/');
    FolderEdit edit{r.host.substr(0, slash), "", "", "", ""};
    (added ? edit.added : edit.removed) = r.host.substr(slash + 1);
    (added ? edit.added_dos : edit.removed_dos) = r.names.empty() ? "" : r.names.back();
    return edit;
}

Error ChangeFolders(const std::vector<FolderEdit>& edits, const std::function<Error()>& change) {
    machine::Locked lock(machine::Current());
    auto& cache = Cache();
    std::vector<Cached*> held(edits.size(), nullptr);
    // The kept names of big folders that are of their state before the
    // change, to be brought to the state after it.
    std::vector<Kept> indexed(edits.size()), on_disk(edits.size());
    for (size_t i = 0; i < edits.size(); ++i) {
        struct stat st;
        if (stat(edits[i].folder.c_str(), &st) != 0) continue;
        auto it = cache.find(edits[i].folder);
        if (it != cache.end() && Current(it->second, st) && it->second.listing &&
            it->second.listing.use_count() == 1)
            held[i] = &it->second;
        if (StoreFolder().empty()) continue;
        indexed[i] = on_disk[i] = LoadKept(edits[i].folder);
        if (indexed[i].stamp != StampOf(st)) indexed[i].stamp.clear();
    }
    const Error e = change();
    for (size_t i = 0; i < edits.size() && e == kOk; ++i) {
        struct stat st;
        const bool known = stat(edits[i].folder.c_str(), &st) == 0;
        if (!indexed[i].stamp.empty()) {
            // What DOS puts in is named by its own name in lower case; what
            // it takes out leaves the kept names, if it was one of them.
            std::shared_ptr<const KeptNames>& names = indexed[i].names;
            if (!edits[i].removed.empty() && names->count(edits[i].removed)) {
                auto fewer = std::make_shared<KeptNames>(*names);
                fewer->erase(edits[i].removed);
                names = std::move(fewer);
            }
            const bool regular =
                edits[i].added.empty() || !Irregular(edits[i].added, edits[i].added_dos);
            SaveKept(edits[i].folder, names, known && regular ? StampOf(st) : "", &on_disk[i]);
        }
        if (!held[i]) continue;
        if (!known || !Apply(*held[i]->listing, edits[i])) {
            cache.erase(edits[i].folder);
            continue;
        }
        held[i]->mtime = st.st_mtim;
        held[i]->clock_passed = false;
    }
    return e;
}

Error FindName(const std::string& folder, const struct stat& st, const std::string& name,
               std::string* host, std::shared_ptr<const Listing>* read) {
    host->clear();
    // What the root folder keeps of the folder, when read here: the reading
    // of the folder that follows takes it rather than reading it again.
    Kept kept;
    const Kept* loaded = nullptr;
    auto it = Cache().find(folder);
    if (it == Cache().end() || !Current(it->second, st) || !it->second.listing) {
        // A big folder whose kept names are of its present state: the name
        // is one of them or none of the folder's. A state has one set of
        // them, so those read once serve while the folder stays in it.
        struct Known {
            std::string stamp;
            std::shared_ptr<const KeptNames> from; // the names by_dos was made of
            std::unordered_map<std::string, std::string> by_dos;
        };
        static auto& known = *new std::unordered_map<std::string, Known>;
        const std::string stamp = StampOf(st);
        auto k = known.find(folder);
        if (k == known.end() || k->second.stamp != stamp) {
            kept = LoadKept(folder);
            loaded = &kept;
            if (kept.stamp.empty() || kept.stamp != stamp)
                k = known.end();
            else {
                if (known.size() >= kCachedFolders) known.clear();
                Known& entry = known[folder];
                entry.stamp = stamp;
                if (entry.from != kept.names) {
                    entry.from = kept.names;
                    entry.by_dos.clear();
                    for (auto& [kept_host, dos] : *kept.names)
                        entry.by_dos.emplace(dos, kept_host);
                }
                k = known.find(folder);
            }
        }
        if (k != known.end()) {
            auto n = k->second.by_dos.find(name);
            if (n != k->second.by_dos.end()) *host = n->second;
            return kOk;
        }
    }
    std::shared_ptr<const Listing> listing;
    if (Error e = ListingOf(folder, st, loaded, &listing)) return e;
    if (const ShortName* n = listing->Find(name)) *host = n->host;
    if (read) *read = std::move(listing);
    return kOk;
}

bool KnownName(const std::string& folder, const struct stat& st, const std::string& name,
               std::string* host) {
    auto it = Cache().find(folder);
    if (it == Cache().end() || !Current(it->second, st) || !it->second.clock_passed) return false;
    if (const Listing* listing = it->second.listing.get()) {
        const ShortName* n = listing->Find(name);
        *host = n ? n->host : "";
        return true;
    }
    auto known = it->second.spelled.find(name);
    if (known == it->second.spelled.end()) return false;
    *host = known->second;
    return true;
}

void LearnName(const std::string& folder, const struct stat& st, const timespec& start,
               const std::string& name, const std::string& host) {
    // As with a listing: what was learnt of a folder changed in the tick
    // the lookup began in may change again unseen.
    if (!CoarseClockPassed(st.st_mtim, start)) return;
    auto& cache = Cache();
    auto it = cache.find(folder);
    if (it != cache.end() && !Current(it->second, st)) {
        cache.erase(it);
        it = cache.end();
    }
    if (it == cache.end()) {
        if (cache.size() >= kCachedFolders) cache.clear();
        it = cache.emplace(folder, Cached{st.st_dev, st.st_ino, st.st_mtim, nullptr, {}}).first;
    }
    Cached& c = it->second;
    if (c.listing) return; // it knows every name
    if (c.spelled.size() >= kSpelledNames) c.spelled.clear();
    c.spelled[name] = host;
}

void LearnFittingNames(const std::string& folder, const struct stat& st,
                       const std::vector<std::string>& names) {
    // A folder of one block: more and its kept names are cheaper to read.
    constexpr off_t kSmallFolder = 4096;
    if (st.st_size > kSmallFolder || !ReadSearchable(st.st_mode)) return;
    bool unknown = false;
    for (const std::string& name : names) {
        std::string host;
        if (name.find('~') != std::string::npos) return; // maybe an alias
        if (!KnownName(folder, st, name, &host)) unknown = true;
    }
    if (!unknown) return;
    timespec start;
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    std::vector<std::string> hosts, fitting;
    if (HostNames(folder, &hosts) != kOk) return;
    // Only an entry whose host name is one of the names in some case can be
    // known by it: every other gets another fitting name or an alias (with
    // "~"). Named among themselves, they get the names they get among all.
    for (std::string& host : hosts)
        if (std::find(names.begin(), names.end(), Upper(host)) != names.end())
            fitting.push_back(std::move(host));
    const std::vector<ShortName> named = ShortNames(std::move(fitting));
    for (const std::string& name : names) {
        auto it = std::find_if(named.begin(), named.end(),
                               [&name](const ShortName& n) { return n.dos == name; });
        LearnName(folder, st, start, name, it == named.end() ? "" : it->host);
    }
}

const ShortName* Listing::Find(std::string_view dos_name) const {
    auto at = std::lower_bound(by_dos.begin(), by_dos.end(), dos_name,
                               [this](uint32_t i, std::string_view n) { return names[i].dos < n; });
    return at != by_dos.end() && names[*at].dos == dos_name ? &names[*at] : nullptr;
}

Error FolderListing(const std::string& folder, const struct stat& st,
                    std::shared_ptr<const Listing>* out) {
    return ListingOf(folder, st, nullptr, out);
}

} // namespace dos

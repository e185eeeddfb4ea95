#include "platform/dos/notice.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <unordered_map>

namespace dos {
namespace {

// The host's directory notification (fcntl F_NOTIFY) signals the process
// that asked, with SIGIO, at each change in a watched folder. It is used
// rather than an inotify instance: a process that ends holding one waits
// for the kernel to tear it down, some milliseconds, more than a program's
// start; a folder watched this way costs nothing at the end.
std::atomic<uint64_t> notices{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free); // counted in a signal handler

extern "C" void OnNotice(int) {
    notices.fetch_add(1, std::memory_order_relaxed);
}

// Whether notices are counted: SIGIO is this file's, taken once. Not where
// the process has a handler of its own for it or holds it back.
bool Listening() {
    static const bool listening = [] {
        struct sigaction old;
        sigset_t held;
        if (sigaction(SIGIO, nullptr, &old) != 0 || sigprocmask(SIG_BLOCK, nullptr, &held) != 0)
            return false;
        if ((old.sa_flags & SA_SIGINFO) ||
            (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) || sigismember(&held, SIGIO))
            return false;
        struct sigaction on = {};
        on.sa_handler = OnNotice;
        on.sa_flags = SA_RESTART; // a key wait or a read goes on after a notice
        sigemptyset(&on.sa_mask);
        return sigaction(SIGIO, &on, nullptr) == 0;
    }();
    return listening;
}

// File systems whose folders change only through this host's kernel, which
// reports every change: local disks and memory. A network or FUSE drive
// may change behind its back, so everything else is looked at as before.
bool Reports(const struct statfs& fs) {
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC: return true;
    default: return false;
    }
}

constexpr unsigned kChanges = DN_MODIFY | DN_CREATE | DN_DELETE | DN_RENAME | DN_ATTRIB;
constexpr size_t kMostWatched = 32; // folders; more than a menu's icons lie in
// The host's first watch of a folder visits each of its entries it holds
// (5 ms for 50,000): a folder whose size tells of some thousands of them
// is looked at as before.
constexpr off_t kLargestWatched = 256 * 1024;

bool watch_stamps = false;

// A folder watched: its descriptor, open for the process's life (the watch
// lasts while it is), what it is, and the notices counted when its path was
// last seen to lead to it. A folder put in place of it is a notice in the
// folder above, so while no notice came, the path still leads there.
struct Watch {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    uint64_t seen = 0;
};

std::unordered_map<std::string, Watch>& Watches() {
    static std::unordered_map<std::string, Watch> watches;
    return watches;
}

// Whether the folder that `path` names now is the one watched.
bool StillThere(const std::string& path, const Watch& w, struct stat* st) {
    return stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode) && st->st_dev == w.dev &&
           st->st_ino == w.ino;
}

// Room for one more folder: the watches of folders that are gone or
// replaced are given up. That is a notice, so whatever relied on them looks
// again, and asks for the watches it needs again.
bool MakeRoom() {
    auto& watches = Watches();
    bool freed = false;
    for (auto it = watches.begin(); it != watches.end();) {
        struct stat st;
        if (StillThere(it->first, it->second, &st)) {
            ++it;
            continue;
        }
        if (it->second.fd >= 0) close(it->second.fd);
        it = watches.erase(it);
        freed = true;
    }
    if (freed) notices.fetch_add(1, std::memory_order_relaxed);
    return watches.size() < kMostWatched;
}

bool WatchFolder(const std::string& folder) {
    auto& watches = Watches();
    auto it = watches.find(folder);
    if (it != watches.end() && it->second.seen == Notices()) return it->second.fd >= 0;
    struct stat st = {};
    if (it != watches.end() && StillThere(folder, it->second, &st)) {
        it->second.seen = Notices();
        return it->second.fd >= 0;
    }
    if (it == watches.end()) {
        if (watches.size() >= kMostWatched && !MakeRoom()) return false;
        it = watches.emplace(folder, Watch{}).first;
    }
    // A folder new here, or another one in place of the one watched.
    Watch& w = it->second;
    if (w.fd >= 0) close(w.fd);
    w = Watch{};
    const uint64_t now = Notices();
    struct statfs fs;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    if (fstat(fd, &st) == 0 && st.st_size <= kLargestWatched && fstatfs(fd, &fs) == 0 &&
        Reports(fs) && fcntl(fd, F_NOTIFY, kChanges | DN_MULTISHOT) == 0) {
        w = Watch{fd, st.st_dev, st.st_ino, now};
        return true;
    }
    close(fd);
    w = Watch{-1, st.st_dev, st.st_ino, now};
    return false;
}

} // namespace

uint64_t Notices() {
    return notices.load(std::memory_order_relaxed);
}

void WatchStamps() {
    watch_stamps = true;
}

bool StampsWatched() {
    return watch_stamps;
}

bool WatchFolders(const std::string& root, const std::string& folder) {
    if (root.empty() || !Listening()) return false;
    if (folder.compare(0, root.size(), root) != 0 ||
        (folder.size() > root.size() && folder[root.size()] != '/'))
        return false;
    for (size_t end = root.size();; end = folder.find('/', end + 1)) {
        if (!WatchFolder(folder.substr(0, end))) return false;
        if (end >= folder.size()) return true;
    }
}

} // namespace dos

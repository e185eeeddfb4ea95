#include "tools/palmtop/run_list.h"

#include "platform/dos/host.h"
#include "tools/palmtop/plain_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

namespace palmtop {
namespace {

constexpr int kDriveC = 2;
constexpr char kRootKey = '*'; // the line of an entry that names the run's root
constexpr std::string_view kEntryPrefix = "run-", kFreshPrefix = "new-";

// The folders of one run, as its entry lists them.
struct Run {
    std::string root;
    std::map<int, std::string> drives;
};

// How `a` stands to `b`, for a message; "" when neither lies in the other.
std::string Relation(const std::string& a, const std::string& b) {
    if (a == b) return " is ";
    if (dos::WithinFolder(a, b)) return " lies inside ";
    if (dos::WithinFolder(b, a)) return " holds ";
    return "";
}

std::string DriveName(int drive, const std::string& folder) {
    return std::string("drive ") + static_cast<char>('A' + drive) + ": (" + folder + ")";
}

std::string Text(const Run& run) {
    std::string text = std::string(1, kRootKey) + " " + run.root + "\n";
    for (const auto& [drive, folder] : run.drives)
        text += std::string(1, static_cast<char>('A' + drive)) + " " + folder + "\n";
    return text;
}

Run Parse(std::string_view text) {
    Run run;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string folder(line.substr(2));
        if (line[0] == kRootKey)
            run.root = folder;
        else if (line[0] >= 'A' && line[0] <= 'Z')
            run.drives[line[0] - 'A'] = folder;
    }
    return run;
}

// The runs in the list: an entry its run no longer holds is of a run that
// is gone, and goes. Entry names are never used twice, so the name a stale
// entry was read under is still its own when it is removed.
std::vector<Run> LiveRuns(const std::string& folder) {
    std::vector<Run> runs;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return runs;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        const std::string path = folder + "/" + e->d_name;
        // An entry not yet in place is of a start that never got there:
        // starts make theirs while they hold the list.
        if (name.substr(0, kFreshPrefix.size()) == kFreshPrefix) unlink(path.c_str());
        if (name.substr(0, kEntryPrefix.size()) != kEntryPrefix) continue;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            unlink(path.c_str());
        else if (errno == EWOULDBLOCK) {
            std::string text;
            ReadAll(fd, &text);
            runs.push_back(Parse(text));
        }
        close(fd);
    }
    closedir(dir);
    return runs;
}

// The entries of this run, removed when it ends normally.
std::vector<std::string> own_entries;
pid_t own_pid = 0;
void RemoveOwnEntries() {
    if (getpid() != own_pid) return;
    for (const std::string& entry : own_entries)
        unlink(entry.c_str());
}

std::string Check(const Run& self, const std::vector<Run>& others) {
    for (const auto& [drive, folder] : self.drives)
        if (dos::WithinFolder(self.root, folder))
            return DriveName(drive, folder) + Relation(folder, self.root) +
                   "the root folder of this palmtop (" + self.root + ")";
    const auto c = self.drives.find(kDriveC);
    for (const Run& other : others) {
        const auto other_c = other.drives.find(kDriveC);
        for (const auto& [drive, folder] : self.drives) {
            if (std::string how = Relation(folder, other.root); !how.empty())
                return DriveName(drive, folder) + how + "the root folder of another run of " +
                       "palmtop (" + other.root + ")";
            if (other_c == other.drives.end()) continue;
            if (std::string how = Relation(folder, other_c->second); !how.empty())
                return DriveName(drive, folder) + how + "drive C: of another run of palmtop (" +
                       other_c->second + ")";
        }
        for (const auto& [drive, folder] : other.drives) {
            if (std::string how = Relation(self.root, folder); !how.empty())
                return "the root folder of this palmtop (" + self.root + ")" + how +
                       DriveName(drive, folder) + " of another run of palmtop";
            if (c == self.drives.end()) continue;
            if (std::string how = Relation(c->second, folder); !how.empty())
                return DriveName(kDriveC, c->second) + how + DriveName(drive, folder) +
                       " of another run of palmtop";
        }
    }
    return "";
}

} // namespace

std::vector<std::string> RunListFolders() {
    std::vector<std::string> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folders.push_back(std::string(runtime) + "/palmtop");
    const std::string shared = "/tmp/palmtop-runs-" + std::to_string(getuid());
    if (folders.empty() || folders.front() != shared) folders.push_back(shared);
    return folders;
}

namespace {

// Opens the list in `folder` and holds its lock: -1, with the reason,
// when the folder is not this user's own or cannot be locked.
int LockList(const std::string& folder, std::string* error) {
    // The list is this user's alone: a folder someone else made in its
    // place could hide runs or take entries.
    mkdir(folder.c_str(), 0700);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0) {
        *error = folder + ": not a folder of this user's own, for the list of running palmtops";
        return -1;
    }
    const int lock =
        open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        *error = folder + "/lock: " + std::strerror(errno);
        if (lock >= 0) close(lock);
        return -1;
    }
    return lock;
}

// Puts this run's entry in the list in `folder`, whose lock is held.
bool PutEntry(const std::string& folder, const Run& self, std::string* error) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const std::string name = std::to_string(getpid()) + "-" + std::to_string(now.tv_sec) + "." +
                             std::to_string(now.tv_nsec);
    const std::string fresh = folder + "/" + std::string(kFreshPrefix) + name;
    const std::string entry = folder + "/" + std::string(kEntryPrefix) + name;
    // Held before it is in place, so no look at the list finds it unheld;
    // left open on purpose: the hold ends with the run's last process.
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    const std::string text = Text(self);
    if (fd >= 0 && flock(fd, LOCK_EX) == 0 &&
        write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        rename(fresh.c_str(), entry.c_str()) == 0) {
        own_entries.push_back(entry);
        return true;
    }
    *error = fresh + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    if (fd >= 0) close(fd);
    return false;
}

} // namespace

bool EnterRun(const std::string& root, const std::map<int, std::string>& drives,
              std::string* error) {
    const Run self{root, drives};
    // One start at a time looks at the lists and enters itself, so two runs
    // starting together see each other; the locks are taken in one order.
    std::vector<int> locks;
    std::vector<Run> others;
    const std::vector<std::string> folders = RunListFolders();
    for (const std::string& folder : folders) {
        const int lock = LockList(folder, error);
        if (lock < 0) break;
        locks.push_back(lock);
        const std::vector<Run> runs = LiveRuns(folder);
        others.insert(others.end(), runs.begin(), runs.end());
    }
    bool entered = locks.size() == folders.size();
    if (entered) *error = Check(self, others);
    entered = entered && error->empty();
    if (entered && own_pid != getpid()) {
        own_pid = getpid();
        std::atexit(RemoveOwnEntries);
    }
    for (size_t i = 0; entered && i < folders.size(); ++i)
        entered = PutEntry(folders[i], self, error);
    for (const int lock : locks)
        close(lock);
    return entered;
}

} // namespace palmtop

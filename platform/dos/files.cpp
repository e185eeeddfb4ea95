#include "platform/dos/internal.h"
#include "platform/dos/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace dos {

void WriteFd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kConsoleLineMax = 127; // DOS's console buffer, less its CR

// One open file of the system's table, with the handles of every job file
// table that name it.
struct OpenFile {
    int fd = -1;
    Device device = Device::kNone;
    bool text = false;
    bool writable = false;
    bool no_inherit = false;
    // A standard handle's stream that is the console's (ShowConsoleOnScreen).
    bool console = false;
    std::string scratch; // the host path of a CreateScratch file
    // A file on a drive that this handle alone moves through: one that Open
    // gave and that was never duplicated. Its reads end at the first short
    // one, and ReadLine keeps what it read beyond the line for the next line,
    // as a C runtime's buffered fgets does; any other call on the handle
    // first gives those bytes back to the file (GiveBackReadAhead).
    bool own = false;
    std::string ahead;
    size_t taken = 0;
    int handles = 0;
    bool open() const { return handles > 0; }
};

OpenFile files[kSystemFiles];
// The job file table of this host program; an emulated one's is in its PSP.
uint8_t host_table[kHandles];
uint8_t* table = nullptr;

// A descriptor of this program's own, above the standard ones, which stay
// the handles 0 to 2 that a started program inherits.
int AboveStandard(int fd) {
    if (fd < 0 || fd > kStdErr) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kStdErr + 1);
    close(fd);
    return moved;
}

// The table in use. At the first call the standard handles are made: 0 to 2
// on copies of the host's descriptors 0 to 2 (so those may be pointed
// elsewhere without losing them), standard input the keyboard when it is a
// character device on the palmtop, as the console's is; AUX and PRN have
// nothing attached.
uint8_t* Table() {
    if (table) return table;
    std::memset(host_table, kNoFile, sizeof host_table);
    for (int i = 0; i < kFirstHandle; ++i) {
        OpenFile& f = files[i];
        f.handles = 1;
        f.writable = i != kStdIn;
        f.device = i > kStdErr ? Device::kNul : Device::kNone;
        if (i <= kStdErr) f.fd = fcntl(i, F_DUPFD_CLOEXEC, kStdErr + 1);
        if (i <= kStdErr && f.fd < 0) f.device = Device::kNul; // closed: nothing attached
        struct stat st;
        if (i == kStdIn && f.fd >= 0 && fstat(f.fd, &st) == 0 && S_ISCHR(st.st_mode) &&
            machine::OnPalmtop()) {
            f.device = Device::kCon;
            f.writable = true;
        }
        host_table[i] = static_cast<uint8_t>(i);
    }
    return table = host_table;
}

OpenFile* Lookup(int handle) {
    const uint8_t* t = Table();
    if (handle < 0 || handle >= kHandles || t[handle] >= kSystemFiles) return nullptr;
    OpenFile* f = &files[t[handle]];
    return f->open() ? f : nullptr;
}

// The console's screen, when this program shows it itself.
std::optional<machine::Console> screen;
int screen_copy = -1;

// The machine's keyboard, for a program that set no terminal of its own.
class Keyboard : public Terminal {
  public:
    int Key() override { return machine::WaitKey(machine::Current()); }
    void Show(std::string_view text) override { WriteConsole(text); }
};
Keyboard keyboard;
Terminal* terminal = nullptr;

// The console as a file: a line read from the keyboard with DOS's line
// editor; Ctrl+Z gives end of file, as CON does, after the line typed
// before it. The line read and not yet taken is kept for the next read,
// and the line read last is the template of the next.
std::string console_line, console_template;
bool console_end = false;

size_t ReadConsole(char* out, size_t count) {
    while (console_line.empty()) {
        if (console_end) {
            console_end = false;
            return 0;
        }
        std::string line;
        Terminal& t = ConsoleTerminal();
        const LineEnd end = EditLine(t, kConsoleLineMax, &line, console_template);
        if (end == LineEnd::kBreak || end == LineEnd::kGivenUp) return 0;
        t.Show("\r\n");
        console_template = line;
        if (end == LineEnd::kCtrlZ) {
            if (line.empty()) return 0;
            console_end = true;
        }
        console_line = line + "\r\n";
    }
    const size_t n = std::min(count, console_line.size());
    console_line.copy(out, n);
    console_line.erase(0, n);
    return n;
}

// Gives the bytes ReadLine read beyond the last line back to the file, so
// the file position is the handle's own again.
void GiveBackReadAhead(OpenFile* f) {
    if (f->taken < f->ahead.size())
        lseek(f->fd, -static_cast<off_t>(f->ahead.size() - f->taken), SEEK_CUR);
    f->ahead.clear();
    f->taken = 0;
}

// Takes a file's bytes one at a time through the handle's look-ahead. For a
// handle that shares its position (a standard one, which a started program
// inherits, or a duplicated one) the file position goes back to just
// behind the last byte taken when done.
class ByteReader {
  public:
    explicit ByteReader(OpenFile* f) : f_(f) {}
    ~ByteReader() {
        if (!f_->own) GiveBackReadAhead(f_);
    }
    int Peek() {
        if (f_->taken == f_->ahead.size()) Fill();
        return f_->taken < f_->ahead.size() ? static_cast<unsigned char>(f_->ahead[f_->taken]) : -1;
    }
    void Take() { ++f_->taken; }
    int error() const { return error_; }

  private:
    static constexpr size_t kChunk = 256;
    void Fill() {
        f_->ahead.resize(kChunk);
        ssize_t n;
        do
            n = read(f_->fd, f_->ahead.data(), kChunk);
        while (n < 0 && errno == EINTR);
        if (n < 0) error_ = errno;
        f_->ahead.resize(n > 0 ? static_cast<size_t>(n) : 0);
        f_->taken = 0;
    }
    OpenFile* f_;
    int error_ = 0;
};

// The first free handle of the table in use from `from` on; kHandles when
// there is none.
int FreeSlot(int from) {
    int slot = from;
    while (slot < kHandles && Lookup(slot))
        ++slot;
    return slot;
}

// A free entry of the system's table; kSystemFiles when all are taken.
int FreeFile() {
    int i = 0;
    while (i < kSystemFiles && files[i].open())
        ++i;
    return i;
}

// Puts an open file in the system's table under handle `slot`.
void Install(int slot, OpenFile file) {
    const int index = FreeFile();
    assert(index < kSystemFiles);
    file.handles = 1;
    files[index] = std::move(file);
    Table()[slot] = static_cast<uint8_t>(index);
}

// Takes one handle off a file; the last one closes it, and a scratch file
// goes with it.
Error Release(OpenFile* f) {
    if (--f->handles > 0) return kOk;
    const int rc = f->fd >= 0 ? close(f->fd) : 0;
    const int error = errno;
    if (!f->scratch.empty()) unlink(f->scratch.c_str());
    *f = OpenFile{};
    return rc == 0 ? kOk : FromErrno(error);
}

// One more handle on a file: from now on it shares its position.
void Share(OpenFile* f) {
    if (f->fd >= 0) GiveBackReadAhead(f);
    f->own = false;
    ++f->handles;
}

Error WriteAll(int fd, const char* data, size_t count, size_t* written) {
    *written = 0;
    while (*written < count) {
        ssize_t n = write(fd, data + *written, count - *written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FromErrno(errno);
        if (n == 0) return kDiskFull;
        *written += static_cast<size_t>(n);
    }
    return kOk;
}

// The host descriptor of a device that is standard handle `target` of a
// program started now. Programs take a character device as standard input
// for the keyboard (the console's is /dev/null), so CON gets /dev/null
// there and a device with nothing attached an empty pipe, which gives end
// of file; as output CON is the console stream of standard error, and one
// with nothing attached discards.
int DeviceDescriptor(Device device, int target) {
    if (target != kStdIn && device == Device::kCon)
        return fcntl(kStdErr, F_DUPFD_CLOEXEC, kStdErr + 1);
    if (target != kStdIn) return AboveStandard(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (device == Device::kCon) return AboveStandard(open("/dev/null", O_RDONLY | O_CLOEXEC));
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    close(ends[1]);
    return AboveStandard(ends[0]);
}

// What a handle writes to a started program's descriptor `target`: its
// file's descriptor, or one made for a device (*made set, for the caller
// to close).
int DescriptorFor(const OpenFile* f, int target, bool* made) {
    *made = false;
    if (!f) {
        *made = true;
        return DeviceDescriptor(Device::kNul, target);
    }
    if (f->fd >= 0 && f->device != Device::kCon) return f->fd;
    *made = true;
    return DeviceDescriptor(f->device, target);
}

// Where a path's new file goes, and how it is opened.
struct OpenRequest {
    unsigned access;        // kRead, kReadWrite or kAppend's writing
    bool create = false;    // a missing file is made
    bool exclusive = false; // ... and an existing one refused (kFileExists)
    bool truncate = false;  // an existing one is cut to nothing
    bool text = false, no_inherit = false;
};

Error OpenWith(const char* path, const OpenRequest& request, int* handle) {
    const int slot = FreeSlot(kFirstHandle);
    if (slot == kHandles || FreeFile() == kSystemFiles) return kTooManyOpenFiles;
    const bool writing = request.access != kRead;
    const machine::Image& image = machine::Current();
    if (const Device device = DeviceAt(image, path, nullptr); device != Device::kNone) {
        OpenFile f;
        f.device = device;
        f.text = request.text;
        f.writable = writing;
        f.no_inherit = request.no_inherit;
        Install(slot, std::move(f));
        *handle = slot;
        return kOk;
    }
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (r.is_dir) return kAccessDenied;
    // Without blocking: a FIFO on the drive would hold the open until a
    // writer came; it is refused below, as no file DOS could have.
    int flags = O_CLOEXEC | O_NONBLOCK | (writing ? O_RDWR : O_RDONLY);
    if (!r.exists) {
        if (!request.create) return kFileNotFound;
        if (!InWritableFolder(r)) return kAccessDenied;
        flags |= O_CREAT | O_EXCL;
    } else {
        if (request.exclusive) return kFileExists;
        if (writing && !Writable(r.host)) return kAccessDenied;
        if (request.truncate) flags |= O_TRUNC;
    }
    if (request.access == kAppend) flags |= O_APPEND;
    int fd = -1;
    auto open_file = [&] {
        fd = AboveStandard(open(r.host.c_str(), flags, 0666));
        return fd < 0 ? FromErrno(errno) : kOk;
    };
    if (Error e = r.exists ? open_file() : ChangeFolders({Entry(r, true)}, open_file)) {
        // Made meanwhile by another program: it is there now, and not ours
        // to cut. An open that takes an existing file takes it.
        if (e != kFileExists || request.exclusive) return e;
        flags &= ~(O_CREAT | O_EXCL);
        if (request.truncate) flags |= O_TRUNC;
        if (Error again = open_file()) return again;
    }
    // What DOS writes is data: a file opened to be written loses its
    // execute bits, so nothing a DOS program writes is ever started as a
    // host program.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kAccessDenied;
    }
    if (writing && (st.st_mode & 0111) && fchmod(fd, st.st_mode & 0666) != 0) {
        const int error = errno;
        close(fd);
        return FromErrno(error);
    }
    // Reads and writes of a regular file never block anyway; the flag goes
    // so that a handle duplicated to a child is as DOS opened it. The
    // file's other status flags are the ones it was opened with (F_SETFL
    // takes only those, O_APPEND among them), so no F_GETFL is needed.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    OpenFile f;
    f.fd = fd;
    f.text = request.text;
    f.writable = writing;
    f.no_inherit = request.no_inherit;
    f.own = true;
    Install(slot, std::move(f));
    *handle = slot;
    return kOk;
}

} // namespace

Error Open(const char* path, unsigned mode, int* handle) {
    const unsigned access = mode & kAccessMask;
    if (mode & ~(kAccessMask | kText | kNew | kNoInherit)) return kInvalidFunction;
    if ((mode & kNew) && access != kCreate) return kInvalidFunction;
    OpenRequest request;
    request.access = access == kRead ? kRead : access == kAppend ? kAppend : kReadWrite;
    request.create = access == kCreate || access == kAppend;
    request.exclusive = (mode & kNew) != 0;
    request.truncate = access == kCreate;
    request.text = (mode & kText) != 0;
    request.no_inherit = (mode & kNoInherit) != 0;
    return OpenWith(path, request, handle);
}

Error OpenStamped(const char* path, const FileStamp& stamp, int* handle) {
    const int slot = FreeSlot(kFirstHandle);
    const std::string host = StampedHost(path);
    if (!host.empty() && slot < kHandles && FreeFile() < kSystemFiles) {
        // No link is followed: one that leads out of the drive would be read
        // from outside it. What opens must be the very version stamped, so a
        // file put in its place since is looked up as Open would.
        const int fd =
            AboveStandard(open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        struct stat st;
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            FileStamp now;
            now.device = st.st_dev;
            now.inode = st.st_ino;
            now.size = static_cast<uint64_t>(st.st_size);
            now.changed_sec = st.st_ctim.tv_sec;
            now.changed_nsec = st.st_ctim.tv_nsec;
            if (now.SameVersion(stamp)) {
                fcntl(fd, F_SETFL, O_RDONLY);
                OpenFile f;
                f.fd = fd;
                f.own = true;
                Install(slot, std::move(f));
                *handle = slot;
                return kOk;
            }
        }
        if (fd >= 0) close(fd);
    }
    return Open(path, kRead, handle);
}

Error CreateTemporary(const char* folder, unsigned mode, int* handle, std::string* path) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    static unsigned serial = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X",
                      (static_cast<unsigned>(getpid()) << 12) + serial++);
        *path = dir + name;
        const Error e = Open(path->c_str(), (mode & ~kAccessMask) | kCreate | kNew, handle);
        if (e != kFileExists) return e;
    }
    return kAccessDenied;
}

Error OpenExtended(const char* path, unsigned mode, unsigned action, int* handle, Taken* taken) {
    const unsigned access = mode & kAccessMask;
    if (access > kReadWrite || (mode & ~(kAccessMask | kText | kNoInherit))) return kInvalidAccess;
    const unsigned if_exists = action & 0x0F, if_missing = action >> 4;
    if (if_exists > kReplaceExisting || if_missing > 1) return kInvalidFunction;
    OpenRequest request;
    request.text = (mode & kText) != 0;
    request.no_inherit = (mode & kNoInherit) != 0;
    // Each way is one open: an existing file is opened (or cut) without
    // making one, a missing one made only new; a file that comes or goes
    // between the two tries is tried again.
    for (int tries = 0; tries < 100; ++tries) {
        if (if_exists != 0) {
            request.access = if_exists == kReplaceExisting ? kReadWrite : access;
            request.create = request.exclusive = false;
            request.truncate = if_exists == kReplaceExisting;
            const Error e = OpenWith(path, request, handle);
            if (e != kFileNotFound) {
                *taken = request.truncate ? Taken::kReplaced : Taken::kOpened;
                return e;
            }
        }
        if (if_missing == 0) {
            if (if_exists != 0) return kFileNotFound;
            uint8_t attrib;
            const Error look = GetAttributes(path, &attrib);
            return look == kOk ? kFileExists : look;
        }
        request.access = kReadWrite;
        request.create = request.exclusive = true;
        request.truncate = false;
        const Error e = OpenWith(path, request, handle);
        if (e != kFileExists || if_exists == 0) {
            *taken = Taken::kCreated;
            return e;
        }
    }
    return kAccessDenied;
}

namespace {

// The process a scratch file's name gives (".palmtop-scratch-PID-N"), or
// 0 when the name is not one of ours in every character.
pid_t ScratchWriter(std::string_view name) {
    if (!name.starts_with(kScratchPrefix)) return 0;
    name.remove_prefix(kScratchPrefix.size());
    const size_t dash = name.find('-');
    auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 10 &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !digits(name.substr(0, dash)) ||
        !digits(name.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(std::string(name.substr(0, dash)));
    return pid > 1 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes from `folder` the scratch files that a save killed midway left:
// each is locked by its writer for as long as it is open, so one whose
// process is gone and whose lock is free has nobody to finish it. Names not
// of the scratch pattern are never touched.
void SweepScratch(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int at = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const pid_t writer = ScratchWriter(e->d_name);
        if (writer == 0 || writer == getpid() || kill(writer, 0) == 0 || errno != ESRCH) continue;
        const int fd = openat(at, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(at, e->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

} // namespace

Error CreateScratch(const char* path, unsigned mode, int* handle) {
    if ((mode & ~kText) != kCreate) return kInvalidFunction;
    const int slot = FreeSlot(kFirstHandle);
    if (slot == kHandles || FreeFile() == kSystemFiles) return kTooManyOpenFiles;
    const machine::Image& image = machine::Current();
    // A device is no file to put in place: no file takes its name.
    if (DeviceAt(image, path, nullptr) != Device::kNone) return kAccessDenied;
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (r.is_dir || !InWritableFolder(r)) return kAccessDenied;
    const std::string folder = r.host.substr(0, r.host.rfind('/') + 1);
    SweepScratch(folder);
    // O_EXCL creates the file or fails, whatever stands under the name, a
    // link included; a name taken only means trying the next.
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char tail[32];
        std::snprintf(tail, sizeof tail, "%d-%u", static_cast<int>(getpid()), serial++);
        std::string host = folder + std::string(kScratchPrefix) + tail;
        const int fd = open(host.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return FromErrno(errno);
        // Held until the file is closed, or its writer ends in any way.
        flock(fd, LOCK_EX | LOCK_NB);
        OpenFile f;
        f.fd = AboveStandard(fd);
        f.text = (mode & kText) != 0;
        f.writable = true;
        f.scratch = std::move(host);
        f.own = true;
        Install(slot, std::move(f));
        *handle = slot;
        return kOk;
    }
    return kAccessDenied;
}

Error Close(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    Table()[handle] = kNoFile;
    return Release(f);
}

Error CloseReplacing(int handle, const char* path) {
    OpenFile* f = Lookup(handle);
    if (!f || f->scratch.empty()) return kInvalidHandle;
    // Other handles on it would write to a file that takes another's place.
    if (f->handles > 1) return kAccessDenied;
    Resolved r;
    Error e = DeviceAt(machine::Current(), path, nullptr) != Device::kNone
                  ? kAccessDenied
                  : Resolve(machine::Current(), path, Use::kData, &r);
    std::string target = r.host;
    if (!e && r.exists) e = ReplacedFile(r, &target);
    if (!e && fsync(f->fd) != 0) e = FromErrno(errno);
    if (const int rc = close(f->fd); !e && rc != 0) e = FromErrno(errno);
    if (!e && std::rename(f->scratch.c_str(), target.c_str()) != 0) e = FromErrno(errno);
    if (e) unlink(f->scratch.c_str());
    *f = OpenFile{};
    Table()[handle] = kNoFile;
    return e;
}

Error Duplicate(int handle, int* copy) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    const int slot = FreeSlot(0);
    if (slot == kHandles) return kTooManyOpenFiles;
    Share(f);
    Table()[slot] = Table()[handle];
    *copy = slot;
    return kOk;
}

Error ForceDuplicate(int handle, int target) {
    OpenFile* f = Lookup(handle);
    if (!f || target < 0 || target >= kHandles) return kInvalidHandle;
    if (handle == target) return kOk;
    if (target <= kStdErr && table == host_table) {
        // The host descriptor too, for what this program writes to it
        // itself.
        bool made;
        const int from = DescriptorFor(f, target, &made);
        if (from < 0) return FromErrno(errno);
        const int rc = dup2(from, target);
        if (made) close(from);
        if (rc < 0) return FromErrno(errno);
    }
    if (OpenFile* was = Lookup(target)) Release(was);
    Share(f);
    Table()[target] = Table()[handle];
    return kOk;
}

Error Read(int handle, void* buffer, size_t count, size_t* done) {
    OpenFile* f = Lookup(handle);
    *done = 0;
    if (!f) return kInvalidHandle;
    char* out = static_cast<char*>(buffer);
    if (count == 0) return kOk;
    if (f->device == Device::kCon) {
        *done = ReadConsole(out, count);
        return kOk;
    }
    if (f->fd < 0) return kOk; // nothing attached: end of file
    GiveBackReadAhead(f);
    while (*done < count) {
        const size_t wanted = count - *done;
        ssize_t n = read(f->fd, out + *done, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EBADF) break; // a stream only written, as standard output
        if (n < 0) return FromErrno(errno);
        if (n == 0) break;
        *done += static_cast<size_t>(n);
        // A file gives less than asked only at its end; a pipe or a
        // terminal may give more later.
        if (f->own && static_cast<size_t>(n) < wanted) break;
    }
    return kOk;
}

Error ReadLine(int handle, char* buffer, size_t size, size_t* length) {
    if (length) *length = 0;
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (size < 2) return kInvalidFunction;
    if (f->fd < 0 || f->device == Device::kCon) {
        // A device, a byte at a time: there is nothing to move back to.
        size_t n = 0, got = 1;
        while (n + 1 < size && got == 1 && (n == 0 || buffer[n - 1] != '\n')) {
            Read(handle, buffer + n, 1, &got);
            if (got == 1 && buffer[n] == '\r') continue; // CR LF comes back as "\n"
            if (got == 1 && buffer[n] == kCtrlZ) break;
            n += got;
        }
        buffer[n] = 0;
        if (length) *length = n;
        return n ? kOk : kEndOfFile;
    }
    ByteReader in(f);
    size_t n = 0;
    while (n + 1 < size) {
        int c = in.Peek();
        if (c < 0 || c == kCtrlZ) break;
        in.Take();
        if (c == '\r' && in.Peek() == '\n') {
            in.Take();
            c = '\n';
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    if (length) *length = n;
    if (in.error()) return FromErrno(in.error());
    return n ? kOk : kEndOfFile;
}

Error Write(int handle, const void* buffer, size_t count, size_t* done) {
    size_t ignored;
    if (!done) done = &ignored;
    *done = 0;
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (!f->writable) return kAccessDenied;
    const char* data = static_cast<const char*>(buffer);
    const bool console = f->device == Device::kCon || (f->console && screen);
    if (f->fd < 0 && !console) { // nothing attached: taken and gone
        *done = count;
        return kOk;
    }
    if (console) {
        std::string_view bytes(data, count);
        std::string text;
        if (f->text) {
            for (char c : bytes)
                text += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
            bytes = text;
        }
        WriteConsole(bytes);
        *done = count;
        return kOk;
    }
    GiveBackReadAhead(f);
    if (!f->text) return WriteAll(f->fd, data, count, done);
    std::string text;
    text.reserve(count + count / 8);
    for (size_t i = 0; i < count; ++i) {
        if (data[i] == '\n') text += '\r';
        text += data[i];
    }
    size_t written;
    Error e = WriteAll(f->fd, text.data(), text.size(), &written);
    // Count the caller's bytes whose text went out completely.
    for (size_t out = 0; *done < count; ++*done) {
        out += data[*done] == '\n' ? 2 : 1;
        if (out > written) break;
    }
    return e;
}

Error Printf(int handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return kInvalidFunction;
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return Write(handle, text.data(), static_cast<size_t>(n));
}

Error Seek(int handle, int64_t offset, Origin origin, int64_t* position) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < kFromStart || origin > kFromEnd) return kInvalidFunction;
    if (f->device != Device::kNone) { // a device has no position
        if (position) *position = 0;
        return kOk;
    }
    GiveBackReadAhead(f);
    off_t at = lseek(f->fd, offset, kWhence[origin]);
    if (at < 0 && errno == ESPIPE) at = 0; // a pipe or a terminal has no position either
    if (at < 0) return errno == EINVAL ? kInvalidFunction : FromErrno(errno); // before the start
    if (position) *position = at;
    return kOk;
}

Error Commit(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (f->device != Device::kNone) return kOk;
    if (fsync(f->fd) == 0 || errno == EINVAL) return kOk; // EINVAL: a stream, with nothing held
    return FromErrno(errno);
}

Error Truncate(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (!f->writable) return kAccessDenied;
    struct stat st;
    // A device, a pipe or the console has no end to cut.
    if (f->fd < 0 || f->device != Device::kNone || fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode))
        return kOk;
    GiveBackReadAhead(f);
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return FromErrno(errno);
    // Already that long (a file written over with as much as it held): the
    // write has set its times, and a cut to the same length only costs the
    // file system a journal entry.
    if (at != st.st_size && ftruncate(f->fd, at) != 0) return FromErrno(errno);
    return kOk;
}

Error GetFileTime(int handle, uint16_t* date, uint16_t* time) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return FromErrno(errno);
    PackTime(st.st_mtime, date, time);
    return kOk;
}

Error SetFileTime(int handle, uint16_t date, uint16_t time) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    tm.tm_isdst = -1;
    const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&tm), 0}};
    return futimens(f->fd, times) == 0 ? kOk : FromErrno(errno);
}

// ---- Job file tables ----

void UseJobFileTable(uint8_t* t) {
    Table();
    table = t ? t : host_table;
}

void MoveJobFileTable(uint8_t* t) {
    if (!t) t = host_table;
    std::memcpy(t, Table(), kHandles);
    if (t != table) std::memset(table, kNoFile, kHandles);
    table = t;
}

void InheritHandles(uint8_t* child) {
    for (int i = 0; i < kHandles; ++i) {
        OpenFile* f = Lookup(i);
        child[i] = f && !f->no_inherit ? Table()[i] : kNoFile;
        if (child[i] != kNoFile) Share(f);
    }
}

void CloseHandles(uint8_t* t) {
    uint8_t* const in_use = Table();
    table = t;
    for (int i = 0; i < kHandles; ++i)
        Close(i);
    table = in_use;
}

Error DeviceInfo(int handle, uint16_t* info) {
    constexpr uint16_t kConsoleDevice = 0x80D3, kNullDevice = 0x8084;
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    struct stat st;
    if (f->device == Device::kNul)
        *info = kNullDevice;
    else if (f->device == Device::kCon || f->console || fstat(f->fd, &st) != 0 ||
             !S_ISREG(st.st_mode))
        *info = kConsoleDevice; // the console's stream, a pipe or a terminal
    else
        *info = static_cast<uint16_t>(GetDrive());
    return kOk;
}

bool ReadsKeyboard(int handle) {
    const OpenFile* f = Lookup(handle);
    return f && f->device == Device::kCon;
}

// The descriptors a program started now gets as its 0 to 2: what the
// handles 0 to 2 of the table in use name. Those made for it go in *made,
// for the caller to close once it started.
void StandardDescriptors(int fds[3], std::vector<int>* made) {
    for (int i = 0; i <= kStdErr; ++i) {
        bool new_one;
        fds[i] = DescriptorFor(Lookup(i), i, &new_one);
        if (new_one && fds[i] >= 0) made->push_back(fds[i]);
    }
}

// ---- The console ----

void ShowConsoleOnScreen(int console_fd, int copy_fd) {
    screen.emplace(machine::Current());
    screen_copy = copy_fd;
    struct stat console;
    if (fstat(console_fd, &console) != 0) return;
    for (int i = kStdOut; i <= kStdErr; ++i) {
        OpenFile* f = Lookup(i);
        struct stat st;
        if (f && f->fd >= 0 && fstat(f->fd, &st) == 0 && st.st_dev == console.st_dev &&
            st.st_ino == console.st_ino)
            f->console = true;
    }
}

void WriteConsole(std::string_view bytes) {
    if (!screen) return WriteFd(kStdErr, bytes);
    // On the screen at once, so the cursor is where the program expects it
    // next; headless runs copy it to their output, as a host program's.
    screen->Write(bytes);
    if (screen_copy >= 0) WriteFd(screen_copy, bytes);
}

void UseTerminal(Terminal* t) {
    terminal = t;
}

Terminal& ConsoleTerminal() {
    return terminal ? *terminal : keyboard;
}

LineEnd EditLine(Terminal& t, size_t max, std::string* line, std::string_view last) {
    constexpr uint8_t kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kEsc = 0x1B, kCtrlC = 0x03;
    constexpr uint8_t kF1 = 0x3B, kF3 = 0x3D, kRight = 0x4D; // scan codes
    line->clear();
    for (;;) {
        const int key = t.Key();
        if (key == kGiveUp) return LineEnd::kGivenUp;
        const uint8_t c = static_cast<uint8_t>(key & 0xFF), scan = static_cast<uint8_t>(key >> 8);
        if ((c == 0 || c == 0xE0) && (scan == kF1 || scan == kRight || scan == kF3)) {
            // The template, from where the line has come to.
            const size_t from = line->size();
            const size_t to = std::min({last.size(), max, scan == kF3 ? last.size() : from + 1});
            if (to > from) {
                line->append(last.substr(from, to - from));
                t.Show(last.substr(from, to - from));
            }
            continue;
        }
        // Ctrl+C, or Ctrl+Break (its 0000h with DOS's flag set): DOS's break.
        if (c == kCtrlC || (key == machine::kBreakMark && CheckBreak())) {
            t.Show("^C\r\n");
            line->clear();
            if (t.Break()) return LineEnd::kBreak;
            continue;
        }
        switch (c) {
        case kEnter: return LineEnd::kEnter;
        case kCtrlZ: t.Show("^Z"); return LineEnd::kCtrlZ;
        case kBackspace:
            if (!line->empty()) {
                line->pop_back();
                t.Show("\b \b");
            }
            break;
        case kEsc:
            // DOS marks the dropped line with a backslash and goes on below.
            t.Show("\\\r\n");
            line->clear();
            break;
        default:
            // Keys without a character (cursor and function keys) and
            // control characters but Tab do nothing; a full line takes no
            // more.
            if ((c >= ' ' || c == kTab) && line->size() < max) {
                *line += static_cast<char>(c);
                t.Show(std::string_view(&line->back(), 1));
            }
            break;
        }
    }
}

} // namespace dos

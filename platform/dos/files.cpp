#include "platform/dos/internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine/keyboard.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace dos {
namespace {

constexpr char kCtrlZ = 0x1A;

struct OpenFile {
    int fd = -1;
    Device device = Device::kNone;
    bool text = false;
    bool writable = false;
    std::string scratch; // the host path of a CreateScratch file
    // A file on a drive that this handle alone moves through: one that Open
    // gave and that was never duplicated. Its reads end at the first short
    // one, and ReadLine keeps what it read beyond the line for the next line,
    // as a C runtime's buffered fgets does; any other call on the handle
    // first gives those bytes back to the file (Settle).
    bool own = false;
    std::string ahead;
    size_t taken = 0;
    bool open() const { return fd >= 0 || device != Device::kNone; }
};

// The program's handle table, as DOS keeps one per program. Handles 0 to 2
// are the host's descriptors 0 to 2, which a started program inherits as
// its own; AUX (3) and PRN (4) have nothing attached.
OpenFile files[kHandles] = {
    {0, Device::kNone, false, false, {}, false, {}, 0},
    {1, Device::kNone, false, true, {}, false, {}, 0},
    {2, Device::kNone, false, true, {}, false, {}, 0},
    {-1, Device::kNul, false, true, {}, false, {}, 0},
    {-1, Device::kNul, false, true, {}, false, {}, 0},
};

OpenFile* Lookup(int handle) {
    if (handle < 0 || handle >= kHandles || !files[handle].open()) return nullptr;
    return &files[handle];
}

// A host descriptor above the standard ones, which stay the handles 0 to 2
// that a started program inherits.
int AboveStandard(int fd) {
    if (fd < 0 || fd > kStdErr) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kStdErr + 1);
    close(fd);
    return moved;
}

// The console as a file: a line read from the palmtop's keyboard, echoed
// as it is typed; Ctrl+Z gives end of file, as CON does, after the line
// typed before it. The line read and not yet taken is kept for the next read.
// The echo goes to standard error, the console that DOS never redirects.
std::string console_line;
bool console_end = false;

void Echo(std::string_view text) {
    (void)!write(kStdErr, text.data(), text.size());
}

size_t ReadConsole(char* out, size_t count) {
    machine::Image& image = machine::Current();
    while (console_line.empty()) {
        if (console_end) {
            console_end = false;
            return 0;
        }
        std::string line;
        for (;;) {
            const uint16_t key = machine::WaitKey(image);
            if (key == machine::kBreakMark) continue; // Ctrl+Break's mark types nothing
            const char c = static_cast<char>(key & 0xFF);
            if (c == kCtrlZ) {
                Echo("^Z\r\n");
                if (line.empty()) return 0;
                console_end = true;
                break;
            }
            if (c == '\r') {
                Echo("\r\n");
                break;
            }
            if (c == '\b') {
                if (!line.empty()) {
                    line.pop_back();
                    Echo("\b \b");
                }
                continue;
            }
            line += c;
            Echo(std::string_view(&c, 1));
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
void Settle(OpenFile* f) {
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
        if (!f_->own) Settle(f_);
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

// The first free handle from `from` on; kHandles when there is none.
int FreeSlot(int from) {
    int slot = from;
    while (slot < kHandles && files[slot].open())
        ++slot;
    return slot;
}

// Closes a handle's file; a scratch file goes with it.
Error CloseFile(OpenFile* f) {
    const int rc = f->fd >= 0 ? close(f->fd) : 0;
    const int error = errno;
    if (!f->scratch.empty()) unlink(f->scratch.c_str());
    *f = OpenFile{};
    return rc == 0 ? kOk : FromErrno(error);
}

// A second handle on a file: it never drops a scratch file by closing. The
// two share one position from now on.
OpenFile Twin(OpenFile* f) {
    if (f->fd >= 0) Settle(f);
    f->own = false;
    OpenFile twin = *f;
    twin.scratch.clear();
    return twin;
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

// The host descriptor of a device that is standard handle `target` in
// programs started from now on. Programs take a character device as
// standard input for the keyboard (the console's is /dev/null), so CON
// gets /dev/null there and a device with nothing attached an empty pipe,
// which gives end of file; as output, one with nothing attached discards.
int DeviceDescriptor(Device device, int target) {
    if (target != kStdIn) return open("/dev/null", O_RDWR | O_CLOEXEC);
    if (device == Device::kCon) return open("/dev/null", O_RDONLY | O_CLOEXEC);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    close(ends[1]);
    return ends[0];
}

} // namespace

Error Open(const char* path, unsigned mode, int* handle) {
    const unsigned access = mode & kAccessMask;
    if (mode & ~(kAccessMask | kText)) return kInvalidFunction;
    const int slot = FreeSlot(kFirstHandle);
    if (slot == kHandles) return kTooManyOpenFiles;

    const machine::Image& image = machine::Current();
    if (const Device device = DeviceAt(image, path, nullptr); device != Device::kNone) {
        // The console writes to standard error, which is the console
        // whatever standard output now names; the others need no host file.
        const int fd = device == Device::kCon ? fcntl(kStdErr, F_DUPFD_CLOEXEC, kStdErr + 1) : -1;
        files[slot] = {fd, device, (mode & kText) != 0, access != kRead, {}, false, {}, 0};
        *handle = slot;
        return kOk;
    }
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (r.is_dir) return kAccessDenied;
    int flags = O_CLOEXEC | (access == kRead ? O_RDONLY : O_RDWR);
    if (!r.exists) {
        if (access == kRead || access == kReadWrite) return kFileNotFound;
        if (!InWritableFolder(r)) return kAccessDenied;
        flags |= O_CREAT | O_EXCL;
    } else if (access != kRead) {
        if (!Writable(r.host)) return kAccessDenied;
        if (access == kCreate) flags |= O_TRUNC;
    }
    if (access == kAppend) flags |= O_APPEND;
    int fd = -1;
    auto open_file = [&] {
        fd = AboveStandard(open(r.host.c_str(), flags, 0666));
        return fd < 0 ? FromErrno(errno) : kOk;
    };
    if (Error e = r.exists ? open_file() : ChangeFolders({Entry(r, true)}, open_file)) return e;
    // What DOS writes is data: a file opened to be written loses its
    // execute bits, so nothing a DOS program writes is ever started as a
    // host program.
    struct stat st;
    if (access != kRead && fstat(fd, &st) == 0 && (st.st_mode & 0111) &&
        fchmod(fd, st.st_mode & 0666) != 0) {
        const int error = errno;
        close(fd);
        return FromErrno(error);
    }
    files[slot] = {fd, Device::kNone, (mode & kText) != 0, access != kRead, {}, true, {}, 0};
    *handle = slot;
    return kOk;
}

Error CreateScratch(const char* path, unsigned mode, int* handle) {
    if ((mode & ~kText) != kCreate) return kInvalidFunction;
    const int slot = FreeSlot(kFirstHandle);
    if (slot == kHandles) return kTooManyOpenFiles;
    const machine::Image& image = machine::Current();
    // A device is no file to put in place: no file takes its name.
    if (DeviceAt(image, path, nullptr) != Device::kNone) return kAccessDenied;
    Resolved r;
    if (Error e = Resolve(image, path, Use::kData, &r)) return e;
    if (r.is_dir || !InWritableFolder(r)) return kAccessDenied;
    const std::string folder = r.host.substr(0, r.host.rfind('/') + 1);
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
        files[slot] = {fd, Device::kNone, (mode & kText) != 0, true, std::move(host), true, {}, 0};
        *handle = slot;
        return kOk;
    }
    return kAccessDenied;
}

Error Close(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    return CloseFile(f);
}

Error CloseReplacing(int handle, const char* path) {
    OpenFile* f = Lookup(handle);
    if (!f || f->scratch.empty()) return kInvalidHandle;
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
    return e;
}

Error Duplicate(int handle, int* copy) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    const int slot = FreeSlot(0);
    if (slot == kHandles) return kTooManyOpenFiles;
    OpenFile twin = Twin(f);
    if (f->fd >= 0 && (twin.fd = fcntl(f->fd, F_DUPFD_CLOEXEC, kStdErr + 1)) < 0)
        return FromErrno(errno);
    files[slot] = twin;
    *copy = slot;
    return kOk;
}

Error ForceDuplicate(int handle, int target) {
    OpenFile* f = Lookup(handle);
    if (!f || target < 0 || target >= kHandles) return kInvalidHandle;
    if (handle == target) return kOk;
    OpenFile twin = Twin(f);
    if (target <= kStdErr) {
        // The host descriptor itself, so that programs started from now on
        // inherit it.
        const bool own = f->fd >= 0 && !(target == kStdIn && f->device == Device::kCon);
        int from = own ? f->fd : DeviceDescriptor(f->device, target);
        if (from < 0) return FromErrno(errno);
        int rc = dup2(from, target);
        if (!own) close(from);
        if (rc < 0) return FromErrno(errno);
        twin.fd = target;
    } else {
        if (f->fd >= 0 && (twin.fd = fcntl(f->fd, F_DUPFD_CLOEXEC, kStdErr + 1)) < 0)
            return FromErrno(errno);
        if (files[target].fd >= 0) close(files[target].fd);
    }
    files[target] = twin;
    return kOk;
}

Error Read(int handle, void* buffer, size_t count, size_t* done) {
    OpenFile* f = Lookup(handle);
    *done = 0;
    if (!f) return kInvalidHandle;
    char* out = static_cast<char*>(buffer);
    if (f->device == Device::kCon) {
        *done = ReadConsole(out, count);
        return kOk;
    }
    if (f->fd < 0) return kOk; // nothing attached: end of file
    Settle(f);
    while (*done < count) {
        const size_t wanted = count - *done;
        ssize_t n = read(f->fd, out + *done, wanted);
        if (n < 0 && errno == EINTR) continue;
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
    if (f->fd < 0) { // nothing attached: taken and gone
        *done = count;
        return kOk;
    }
    Settle(f);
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
    Settle(f);
    off_t at = lseek(f->fd, offset, kWhence[origin]);
    if (at < 0) return errno == EINVAL ? kInvalidFunction : FromErrno(errno); // before the start
    if (position) *position = at;
    return kOk;
}

Error Commit(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (f->device != Device::kNone) return kOk;
    return fsync(f->fd) == 0 ? kOk : FromErrno(errno);
}

Error Truncate(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (!f->writable) return kAccessDenied;
    Settle(f);
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f->fd, at) != 0) return FromErrno(errno);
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

} // namespace dos

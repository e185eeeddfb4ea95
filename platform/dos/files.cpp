#include "platform/dos/internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace dos {
namespace {

struct OpenFile {
    int fd = -1;
    bool text = false;
    bool writable = false;
};

// The program's handle table, as DOS keeps one per program.
OpenFile files[kHandles];

OpenFile* Lookup(int handle) {
    if (handle < kFirstHandle || handle >= kHandles || files[handle].fd < 0) return nullptr;
    return &files[handle];
}

// Takes a file's bytes one at a time through a small buffer and, when done,
// moves the file position back to just behind the last byte taken, so the
// next read or a Seek to the current position continues exactly there.
class ByteReader {
  public:
    explicit ByteReader(int fd) : fd_(fd) {}
    ~ByteReader() {
        if (at_ < len_) lseek(fd_, -static_cast<off_t>(len_ - at_), SEEK_CUR);
    }
    int Peek() {
        if (at_ == len_) Fill();
        return at_ < len_ ? static_cast<unsigned char>(buf_[at_]) : -1;
    }
    void Take() { ++at_; }
    int error() const { return error_; }

  private:
    void Fill() {
        ssize_t n;
        do
            n = read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n < 0) error_ = errno;
        len_ = n > 0 ? static_cast<size_t>(n) : 0;
        at_ = 0;
    }
    int fd_;
    char buf_[256];
    size_t len_ = 0, at_ = 0;
    int error_ = 0;
};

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

} // namespace

Error Open(const char* path, unsigned mode, int* handle) {
    const unsigned access = mode & kAccessMask;
    if (mode & ~(kAccessMask | kText)) return kInvalidFunction;
    int slot = kFirstHandle;
    while (slot < kHandles && files[slot].fd >= 0)
        ++slot;
    if (slot == kHandles) return kTooManyOpenFiles;

    Resolved r;
    if (Error e = Resolve(machine::Current(), path, Use::kData, &r)) return e;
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
        fd = open(r.host.c_str(), flags, 0666);
        return fd < 0 ? FromErrno(errno) : kOk;
    };
    if (Error e = r.exists ? open_file() : ChangeFolders({Entry(r, true)}, open_file)) return e;
    files[slot] = {fd, (mode & kText) != 0, access != kRead};
    *handle = slot;
    return kOk;
}

Error Close(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    int rc = close(f->fd);
    *f = OpenFile{};
    return rc == 0 ? kOk : FromErrno(errno);
}

Error Read(int handle, void* buffer, size_t count, size_t* done) {
    OpenFile* f = Lookup(handle);
    *done = 0;
    if (!f) return kInvalidHandle;
    char* out = static_cast<char*>(buffer);
    while (*done < count) {
        ssize_t n = read(f->fd, out + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FromErrno(errno);
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return kOk;
}

Error ReadLine(int handle, char* buffer, size_t size) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    if (size < 2) return kInvalidFunction;
    ByteReader in(f->fd);
    size_t n = 0;
    while (n + 1 < size) {
        int c = in.Peek();
        if (c < 0 || c == 0x1A) break;
        in.Take();
        if (c == '\r' && in.Peek() == '\n') {
            in.Take();
            c = '\n';
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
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
    off_t at = lseek(f->fd, offset, kWhence[origin]);
    if (at < 0) return errno == EINVAL ? kInvalidFunction : FromErrno(errno); // before the start
    if (position) *position = at;
    return kOk;
}

Error Commit(int handle) {
    OpenFile* f = Lookup(handle);
    if (!f) return kInvalidHandle;
    return fsync(f->fd) == 0 ? kOk : FromErrno(errno);
}

} // namespace dos

#include "platform/shell/output.h"

#include "platform/dos/dos.h"

#include <unistd.h>

#include <cerrno>

namespace shell {

namespace {

constexpr size_t kHeldMax = 4096;

} // namespace

void FdOutput::Write(std::string_view text) {
    held_ += text;
    if (held_.size() >= kHeldMax) Flush();
}

void FdOutput::Flush() {
    std::string_view text = held_;
    while (!text.empty()) {
        ssize_t n = write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the console is gone; there is no one to tell
        text.remove_prefix(static_cast<size_t>(n));
    }
    held_.clear();
}

void HandleOutput::Write(std::string_view text) {
    dos::Write(handle_, text.data(), text.size()); // a full disk drops the rest, as in DOS
}

} // namespace shell

#include "platform/shell/output.h"

#include <unistd.h>

#include <cerrno>

namespace shell {

void FdOutput::Write(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the console is gone; there is no one to tell
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace shell

/*
 * Reads a descriptor to its end in blocks of up to 4096 bytes, retrying when a signal interrupts.
 */
#include "tools/palmtop/plain_read.h"

#include <unistd.h>

#include <cerrno>

namespace palmtop {

bool ReadAll(int fd, std::string* text) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text->append(buffer, static_cast<size_t>(n));
    return n == 0;
}

} // namespace palmtop

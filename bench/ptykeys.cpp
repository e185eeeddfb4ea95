// ptykeys: runs a terminal program on a pseudo-terminal of 80 x 25 and types
// keys to it once it waits for them, as a user at a terminal would; the run
// ends with the program. The road benchmark times full-screen terminal
// programs this way, to their first screen and out.
//
//   ptykeys KEYS PROGRAM [ARG...]
//
// KEYS are the bytes typed, where \r is a carriage return, \e an Esc and a
// doubled backslash one backslash (so a command line can carry them). A
// program that stays silent for two seconds after the keys without ending is
// ended; the exit status is the program's, or 125 when it had to be ended or
// could not be started.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kFailed = 125;
constexpr int kGraceMs = 2000;

std::string Unescape(const char* text) {
    std::string bytes;
    for (const char* c = text; *c; ++c) {
        if (*c != '\\' || !c[1]) {
            bytes += *c;
            continue;
        }
        ++c;
        bytes += *c == 'r' ? '\r' : *c == 'e' ? '\x1b' : *c;
    }
    return bytes;
}

// Whether the program sleeps in a call that waits for input. Keys typed
// before that may be lost: curses programs flush the terminal's input while
// they set up.
bool WaitsForInput(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[256];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    char* end;
    const long call = std::strtol(text, &end, 10);
    if (end == text) return false; // "running"
    const long first = std::strtol(end, nullptr, 16);
    switch (call) {
    case SYS_read: return first == 0;
    case SYS_poll:
    case SYS_ppoll:
    case SYS_select:
    case SYS_pselect6: return true;
    default: return false;
    }
}

void Type(int master, const std::string& keys) {
    for (size_t done = 0; done < keys.size();) {
        const ssize_t w = write(master, keys.data() + done, keys.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        done += static_cast<size_t>(w);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ptykeys KEYS PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string keys = Unescape(argv[1]);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("ptykeys: forkpty");
        return kFailed;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::fprintf(stderr, "ptykeys: %s: %s\n", argv[2], std::strerror(errno));
        _exit(kFailed);
    }
    // Everything the program draws is read and dropped, so it never blocks
    // on a full terminal. Until the keys are typed the program is looked at
    // every 50 microseconds.
    bool drawn = false, typed = false;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        const timespec step{0, 50'000}, grace{kGraceMs / 1000, 0};
        const int n = ppoll(&fd, 1, typed ? &grace : drawn ? &step : nullptr, nullptr);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 && typed) {
            std::fprintf(stderr, "ptykeys: %s did not end after the keys\n", argv[2]);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return kFailed;
        }
        if (n > 0) {
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break; // EIO: the program and its terminal are gone
            drawn = true;
        }
        if (drawn && !typed && WaitsForInput(pid)) {
            Type(master, keys);
            typed = true;
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        continue;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
}

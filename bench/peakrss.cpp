// peakrss: starts a program with an argv[0] of the caller's choice (a DOS
// program gets its DOS path there) and writes the most memory it held
// resident, in KiB, and the page faults it took (with those of the programs
// it waited for), to a file, on one line. GNU time cannot choose argv[0], and a shell's
// `exec -a` would count the shell's own memory. The kernel counts the
// starter's resident memory at the start into the program's, so this one is
// linked statically and holds next to nothing.
//
//   peakrss FILE ARGV0 PROGRAM [ARG...]
//
// The exit status is the program's; 125 when it could not be started.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: peakrss FILE ARGV0 PROGRAM [ARG...]\n");
        return 2;
    }
    const char* program = argv[3];
    argv[3] = argv[2]; // the program's arguments are argv[3...]
    pid_t pid;
    if (const int rc = posix_spawn(&pid, program, nullptr, nullptr, argv + 3, environ)) {
        std::fprintf(stderr, "peakrss: %s: %s\n", program, std::strerror(rc));
        return 125;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR)
        continue;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out ||
        std::fprintf(out, "%ld %ld\n", usage.ru_maxrss, usage.ru_minflt + usage.ru_majflt) < 0 ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "peakrss: %s: %s\n", argv[1], std::strerror(errno));
        return 125;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

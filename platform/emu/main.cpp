// palmtop-dos: runs one real DOS program (.COM or MZ .EXE) on the CPU
// emulator, in a process of the palmtop started as any program is. argv[0]
// is the program's full DOS path, argv[1] its command tail as typed; the
// environment is the DOS environment. Its exit status is the errorlevel.
#include "platform/dos/host.h"
#include "platform/emu/process.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/lock.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRefused = dos::kInvalidFormat; // the errorlevel of a file DOS cannot load
constexpr int kDrainTries = 2000;             // of 0.1 ms: what the runner may take to catch up

bool Open(int fd) {
    return fcntl(fd, F_GETFD) >= 0;
}

bool SameFile(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The program writes to the screen itself, so what was written to the
// console before it started must be there first: the runner takes the
// console's stream and shows it under the machine lock.
void WaitForConsole(machine::Image& img) {
    for (int i = 0; i < kDrainTries; ++i) {
        int pending = 0;
        {
            machine::Locked hold(img);
            if (ioctl(machine::kConsoleFd, FIONREAD, &pending) != 0 || pending == 0) return;
        }
        usleep(100);
    }
}

bool ReadFile(const std::string& host, std::string* bytes) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t n;
    // The load image is at most what fits in conventional memory; anything
    // after it is the program's to read itself.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes->size() < emu::kMemSize)
        bytes->append(buffer, static_cast<size_t>(n));
    close(fd);
    return n >= 0 || !bytes->empty();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return kRefused;
    const std::string program = argv[0];
    const std::string tail = argc > 1 ? argv[1] : "";
    machine::Image& img = machine::Current();

    emu::Streams streams;
    if (Open(machine::kConsoleFd)) {
        streams.console = SameFile(STDOUT_FILENO, machine::kConsoleFd);
        if (Open(machine::kHostOutFd)) streams.host_out = machine::kHostOutFd;
        streams.notes = machine::kHostErrFd;
        if (streams.console) WaitForConsole(img);
    }
    if (Open(machine::kTraceFd)) streams.trace = machine::kTraceFd;

    dos::Resolved file;
    std::string bytes;
    if (dos::Resolve(img, program, dos::Use::kProgram, &file) != dos::kOk || !file.exists ||
        !ReadFile(file.host, &bytes)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), dos::ErrorText(dos::kFileNotFound));
        return kRefused;
    }
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "PALMTOP_", 8) != 0) env.emplace_back(*v);

    emu::Process process(img, streams);
    std::string error;
    if (!process.Load(bytes, file.Full(), tail, env, &error)) {
        process.ConsoleError(file.Full() + ": " + error + "\r\n");
        return kRefused;
    }
    return process.Run();
}

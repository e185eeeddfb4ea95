// palmtop-dos: runs one real DOS program (.COM or MZ .EXE) on the CPU
// emulator, in a process of the palmtop started as any program is. argv[0]
// is the program's full DOS path, argv[1] its command tail as typed; the
// DOS environment comes as every palmtop program gets it (dos::Environment).
// Its exit status is the errorlevel.
#include "platform/dos/host.h"
#include "platform/emu/library.h"
#include "platform/emu/process.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/image.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRefused = dos::kInvalidFormat; // the errorlevel of a file DOS cannot load

bool Open(int fd) {
    return fcntl(fd, F_GETFD) >= 0;
}

bool SameFile(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

int main(int argc, char** argv) {
    // Blocks of 64 KiB and more straight from the kernel, zero and untouched
    // until used: the emulator library's port map, which our port handler
    // never reads, is not then cleared page by page by calloc.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    if (argc < 1 || !argv[0]) return kRefused;
    // First, before anything is opened: a program that cannot load the
    // library gives its place to one that can.
    std::string error;
    if (!emu::BindLibrary(argv, &error)) {
        std::fprintf(stderr, "palmtop-dos: %s\n", error.c_str());
        return kRefused;
    }
    const std::string program = argv[0];
    const std::string tail = argc > 1 ? argv[1] : "";
    machine::Image& img = machine::Current();
    // Typed in a host shell: no drives, so the program is not found.
    if (!machine::OnPalmtop()) machine::HintAtExit();

    emu::Streams streams;
    if (Open(machine::kConsoleFd)) {
        streams.console = SameFile(STDOUT_FILENO, machine::kConsoleFd);
        if (Open(machine::kHostOutFd)) streams.host_out = machine::kHostOutFd;
        streams.notes = machine::kHostErrFd;
    }
    if (Open(machine::kTraceFd)) streams.trace = machine::kTraceFd;

    dos::Resolved file;
    std::string bytes;
    // Its bytes are read into DOS memory: it must lie inside its drive.
    if (dos::Resolve(img, program, dos::Use::kData, &file) != dos::kOk || !file.exists ||
        !emu::ReadProgram(file.host, &bytes)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), dos::ErrorText(dos::kFileNotFound));
        return kRefused;
    }
    const std::vector<std::string> env = dos::Environment();

    emu::Process process(img, streams);
    // The runner's --cpu-speed, for every DOS program of the run.
    if (const char* speed = std::getenv(dos::kCpuSpeedVariable)) process.Pace(std::atoi(speed));
    // The program writes to the screen itself, so what was written to the
    // console before it started must be there first.
    if (streams.console) process.AwaitConsole();
    if (!process.Load(bytes, file.Full(), tail, env, &error, dos::MemoryBase())) {
        process.ConsoleError(file.Full() + ": " + error + "\r\n");
        return kRefused;
    }
    return process.Run();
}

#include "platform/dos/internal.h"
#include "platform/machine/host_streams.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

namespace dos {
// The host's own variables of a run, which reach every program of it: the
// only variables of the host environment a palmtop program is started with.
constexpr const char* kHostVariables[] = {machine::kMachineVariable, kCpuSpeedVariable, kDriveTable,
                                          kHostProgramsVariable, kMemoryBaseVariable};

// The DOS variables travel under this prefix, in names no host loader or C
// library reads (LD_PRELOAD, GCONV_PATH, TZ, ... set by a batch file must
// never reach them).
constexpr std::string_view kDosPrefix = "PALMTOP_DOS_";

namespace {
uint16_t child_base = 0; // where a DOS program's blocks end, once it set it
} // namespace

uint16_t MemoryBase() {
    const char* value = std::getenv(kMemoryBaseVariable);
    char* end = nullptr;
    const unsigned long seg = value ? std::strtoul(value, &end, 16) : 0;
    if (!value || end == value || *end || seg < kFirstFreeParagraph) return kFirstFreeParagraph;
    return static_cast<uint16_t>(std::min<unsigned long>(seg, machine::kConventionalTop));
}

void SetChildMemoryBase(uint16_t seg) {
    child_base = seg;
}

uint16_t ChildMemoryBase() {
    if (child_base) return child_base;
    // The first host program of a run holds nothing of it: the nest starts
    // with the first DOS program that starts another.
    const uint16_t base = MemoryBase();
    if (base == kFirstFreeParagraph) return base;
    return static_cast<uint16_t>(
        std::min<uint32_t>(base + kHostProgramParagraphs, machine::kConventionalTop));
}

namespace {

// One check of a host file, with the stat of the file it opened.
struct Checked {
    struct stat st {};
    bool has_real = false;
    HostFile file;
};

// The same file as checked, unchanged since: its identity, size and times
// (a write, rename, chmod or new link moves its change time). A file of two
// names might be reached by a path the check did not see: never kept.
bool Unchanged(const struct stat& was, const struct stat& now) {
    return S_ISREG(now.st_mode) && now.st_nlink == 1 && was.st_nlink == 1 &&
           was.st_dev == now.st_dev && was.st_ino == now.st_ino && was.st_size == now.st_size &&
           was.st_mode == now.st_mode && was.st_mtim.tv_sec == now.st_mtim.tv_sec &&
           was.st_mtim.tv_nsec == now.st_mtim.tv_nsec && was.st_ctim.tv_sec == now.st_ctim.tv_sec &&
           was.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

Checked Check(const std::string& host, const struct stat& st, bool real) {
    Checked c;
    c.has_real = real;
    // A FIFO or device in a program's place is no program: never opened.
    const int fd = S_ISREG(st.st_mode) ? open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0 || fstat(fd, &c.st) != 0 || !S_ISREG(c.st.st_mode)) {
        if (fd >= 0) close(fd);
        c.st = {};
        if (real) c.file.real = RealPath(host);
        return c;
    }
    char magic[4] = {};
    const ssize_t n = read(fd, magic, sizeof magic);
    c.file.program = (n == 4 && magic[0] == 0x7f && std::memcmp(magic + 1, "ELF", 3) == 0) ||
                     (n >= 2 && magic[0] == '#' && magic[1] == '!');
    // The path of the file just read, not of whatever the name leads to now.
    if (real) c.file.real = DescriptorPath(fd);
    close(fd);
    if (real && c.file.real.empty()) c.file.real = RealPath(host);
    return c;
}

} // namespace

HostFile CheckHostFile(const std::string& host, const struct stat& st, bool real) {
    constexpr size_t kKept = 64; // far more than one command's search and start
    static std::map<std::string, Checked> kept;
    if (const auto it = kept.find(host);
        it != kept.end() && (it->second.has_real || !real) && Unchanged(it->second.st, st))
        return it->second.file;
    if (kept.size() >= kKept) kept.clear();
    Checked& c = kept[host];
    c = Check(host, st, real);
    return c.file;
}

bool IsHostProgram(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && CheckHostFile(host, st, false).program;
}

std::vector<std::string> Environment() {
    std::vector<std::string> vars;
    for (char** v = environ; *v; ++v)
        if (std::string_view(*v).substr(0, kDosPrefix.size()) == kDosPrefix &&
            std::strchr(*v, '=') > *v + kDosPrefix.size())
            vars.emplace_back(*v + kDosPrefix.size());
    return vars;
}

const char* Variable(const char* name) {
    const std::string host = std::string(kDosPrefix) + name;
    return std::getenv(host.c_str());
}

std::string ThisTree() {
    char self[machine::kHostPathMax];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    dir.resize(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    for (std::string_view tail : {"/libexec/palmtop", "/bin"})
        if (dir.size() > tail.size() &&
            dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0)
            return dir.substr(0, dir.size() - tail.size());
    return "";
}

namespace {

// The palmtop's own programs a DOS command may start: those of its tree's
// PREFIX/bin named here (the others there are the host's, or take host
// folders on their command line), and every private one in
// PREFIX/libexec/palmtop but the window's runner, which does.
constexpr const char* kOwnInBin[] = {"kestrel", "spark"};
constexpr const char* kNotFromDos[] = {"palmtop-window"};

bool OwnProgram(const std::string& real) {
    static const std::string tree = ThisTree();
    if (tree.empty()) return false;
    const size_t slash = real.rfind('/');
    const std::string folder = real.substr(0, slash), name = real.substr(slash + 1);
    auto named = [&name](const auto& table) {
        return std::find(std::begin(table), std::end(table), name) != std::end(table);
    };
    return (folder == tree + "/bin" && named(kOwnInBin)) ||
           (folder == tree + "/libexec/palmtop" && !named(kNotFromDos));
}

} // namespace

bool MayRunOnHost(const std::string& real) {
    if (real.empty()) return false;
    if (OwnProgram(real)) return true;
    // The folders the user's configuration names, one a line.
    const char* folders = std::getenv(kHostProgramsVariable);
    for (std::string_view rest = folders ? folders : ""; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        if (WithinFolder(real, std::string(rest.substr(0, end)))) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

namespace {

// A real DOS program, by its name as DOS goes by it: a .COM or .EXE that
// is no host program runs on the CPU emulator, in palmtop-dos beside this
// program (DOS itself then tells .COM from MZ by the file's first bytes).
bool DosProgram(const Resolved& file) {
    const std::string& name = file.names.empty() ? std::string() : file.names.back();
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    return ext == ".COM" || ext == ".EXE";
}

// palmtop-dos is in PREFIX/bin: beside the runner, and reached from the
// programs in PREFIX/libexec/palmtop (the interpreter, the launcher).
std::string Emulator() {
    return ThisTree() + "/bin/palmtop-dos";
}

std::vector<std::string> Arguments(const std::string& program, std::string_view tail) {
    std::vector<std::string> args{program};
    size_t at = 0;
    while ((at = tail.find_first_not_of(" \t", at)) != std::string_view::npos) {
        size_t end = std::min(tail.find_first_of(" \t", at), tail.size());
        args.emplace_back(tail.substr(at, end - at));
        at = end;
    }
    return args;
}

// The host environment of a program: the host's own variables, as this
// program has them but the memory left to it, and the DOS environment under
// its prefix.
std::vector<std::string> HostEnvironment(const char* const* env, uint16_t base) {
    std::vector<std::string> vars;
    for (const char* name : kHostVariables)
        if (const char* value = std::getenv(name);
            value && std::string_view(name) != kMemoryBaseVariable)
            vars.push_back(std::string(name) + "=" + value);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", base);
    vars.push_back(std::string(kMemoryBaseVariable) + "=" + hex);
    if (!env) {
        for (const std::string& var : Environment())
            vars.push_back(std::string(kDosPrefix) + var);
        return vars;
    }
    for (const char* const* v = env; *v; ++v)
        if (std::strchr(*v, '=') > *v) vars.push_back(std::string(kDosPrefix) + *v);
    return vars;
}

// The kernel's sigaction, as rt_sigaction takes it.
struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    uint64_t mask;
};

// Starts a program the way DOS starts one: in its own process group (so End
// reaches what it starts too), in `cwd`, with the signal state of a fresh
// program whatever its caller ignores. vfork lends the child the caller's
// memory until it execs, so nothing is copied; until then the child keeps
// every signal blocked and no handler of the caller's can run in it.
Error StartProgram(const std::string& file, const std::string& cwd, char* const* argv,
                   char* const* envp, int* pid) {
    // Its standard handles are the caller's as DOS has them now, whatever
    // the caller's own descriptors 0 to 2 are.
    int standard[3];
    std::vector<int> made;
    StandardDescriptors(standard, &made);
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    volatile int failure = 0; // written by the child, in the caller's memory
    const pid_t parent = getpid();
    const pid_t child = vfork();
    if (child == 0) {
        setpgid(0, 0);
        // A program runs only while whoever started it does, as under DOS:
        // when the interpreter ends, for whatever reason, so do its programs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(128 + SIGKILL);
        // The exec ends every handler; what is ignored would pass on. Set
        // through the kernel's own call: the C library's refuses the signals
        // it keeps for itself, which a caller may still ignore.
        const KernelSigaction fresh{SIG_DFL, 0, nullptr, 0};
        for (int signo = 1; signo < NSIG; ++signo)
            syscall(SYS_rt_sigaction, signo, &fresh, nullptr, sizeof fresh.mask);
        sigset_t none;
        sigemptyset(&none);
        bool placed = true;
        for (int i = 0; i < 3; ++i)
            placed = placed && standard[i] >= 0 && dup2(standard[i], i) == i;
        if (placed && chdir(cwd.c_str()) == 0) {
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(file.c_str(), argv, envp);
        }
        failure = errno ? errno : EBADF;
        _exit(127);
    }
    const int started = child < 0 ? errno : failure;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    for (int fd : made)
        close(fd);
    if (child > 0 && started != 0) waitpid(child, nullptr, 0);
    if (started != 0) return FromErrno(started);
    *pid = child;
    return kOk;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The DOS path of each program Spawn started and Wait has not yet seen end.
std::map<int, std::string>& Started() {
    static std::map<int, std::string> started;
    return started;
}

// A program that died of a signal other than the palmtop's own end of it
// (SIGKILL) crashed: one line for the user on the runner's standard error,
// past the console, naming it.
void NoteCrash(int pid, int signo) {
    if (signo == SIGKILL) return;
    const auto it = Started().find(pid);
    const std::string line = "palmtop: " + (it == Started().end() ? "a program" : it->second) +
                             " died of signal " + std::to_string(signo) + " (" + strsignal(signo) +
                             ")\n";
    const int fd = fcntl(machine::kHostErrFd, F_GETFD) >= 0 ? machine::kHostErrFd : STDERR_FILENO;
    (void)!write(fd, line.data(), line.size());
}

} // namespace

Error Spawn(const char* program, const char* tail, const char* const* env, int* pid) {
    const machine::Image& image = machine::Current();
    DosPath path;
    Resolved file, cwd;
    struct stat st; // the program file's, links followed
    if (Error e = ParsePath(image, program, false, &path)) return e;
    if (Error e = Walk(image, path, Use::kProgram, &file, &st)) return e;
    if (!file.exists) return kFileNotFound;
    if (file.is_dir) return kAccessDenied;
    const bool emulated = !CheckHostFile(file.host, st, false).program;
    if (emulated && !DosProgram(file)) return kInvalidFormat;
    // Host code runs only where it is the palmtop's own or the user said
    // so, and only when marked executable there (a file written through
    // DOS never is); DOS's own files need no such mark.
    if (!emulated &&
        (!(st.st_mode & 0111) || !MayRunOnHost(CheckHostFile(file.host, st, true).real)))
        return kAccessDenied;
    // A DOS program finds out itself whether it fits in what is left.
    const uint16_t base = ChildMemoryBase();
    if (!emulated && base + kHostProgramParagraphs > machine::kConventionalTop)
        return kInsufficientMemory;

    const char drive[] = {static_cast<char>('A' + image.dos.current_drive), ':', 0};
    if (Error e = Resolve(image, drive, Use::kData, &cwd)) return e;
    if (!cwd.exists) return kPathNotFound;

    // The emulator takes the tail as typed, for the program's PSP.
    std::vector<std::string> args = emulated
                                        ? std::vector<std::string>{file.Full(), tail ? tail : ""}
                                        : Arguments(file.Full(), tail ? tail : "");
    std::vector<std::string> vars = HostEnvironment(env, base);
    std::vector<char*> argv = Pointers(args), envp = Pointers(vars);

    const Error e =
        StartProgram(emulated ? Emulator() : file.host, cwd.host, argv.data(), envp.data(), pid);
    if (e == kOk) Started()[*pid] = file.Full();
    return e;
}

Error Wait(int pid, int* errorlevel) {
    int status;
    pid_t done;
    do
        done = waitpid(pid, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done < 0) return kInvalidHandle;
    if (WIFSIGNALED(status)) NoteCrash(pid, WTERMSIG(status));
    Started().erase(pid);
    *errorlevel = WIFEXITED(status) ? WEXITSTATUS(status) : (128 + WTERMSIG(status)) & 0xFF;
    return kOk;
}

Error End(int pid) {
    // Never 0 or 1: kill(0) and kill(-1) would reach far more than a program.
    if (pid <= 1) return kInvalidHandle;
    if (kill(-pid, SIGKILL) == 0 || kill(pid, SIGKILL) == 0) return kOk;
    return kInvalidHandle;
}

Error Exec(const char* program, const char* tail, const char* const* env, int* errorlevel) {
    int pid;
    if (Error e = Spawn(program, tail, env, &pid)) return e;
    return Wait(pid, errorlevel);
}

} // namespace dos

#include "platform/front/headless.h"

#include "platform/front/keyfeed.h"
#include "platform/front/power_switch.h"
#include "platform/front/screenshot.h"
#include "platform/machine/console.h"
#include "platform/machine/host_streams.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/lock.h"
#include "platform/shell/dos_source.h"
#include "platform/shell/interpreter.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace front {
namespace {

// What the interpreter tells the runner, in a page both share.
struct PromptState {
    int at_prompt;
    int errorlevel;
};

// The signals the runner takes: the ones that stop a run, and the end of
// the interpreter. They are blocked but while the loop waits, so none is lost.
volatile sig_atomic_t stop_signal = 0;
volatile sig_atomic_t child_ended = 0;
void OnStop(int signo) {
    stop_signal = signo;
}
void OnChild(int) {
    child_ended = 1;
}
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// How often a display is shown anew while nothing else happens, and how
// often it is told which program runs in front.
constexpr long kDisplayStepNs = 20'000'000;
constexpr long kProgramLookNs = 300'000'000;

constexpr long long kSecondNs = 1'000'000'000;

long long Monotonic() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * kSecondNs + ts.tv_nsec;
}

// The interpreter's status once it has ended, left unreaped: until it is
// reaped its number cannot name another process, so its session can still
// be ended safely.
bool Ended(pid_t pid, int* status) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid)
        return false;
    *status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

[[noreturn]] void RunInterpreter(int console_fd, const std::optional<std::string>& line,
                                 PromptState* state, pid_t runner, bool copy_out) {
    // A session of its own holds the interpreter and every program it starts,
    // so the runner can end them all; no one reads the host's terminal.
    setsid();
    // Whatever ends the runner ends the interpreter, and with it each
    // program it runs (they are bound to it alike).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != runner) _exit(128 + SIGKILL);
    // Every program of the run gets the runner's own streams and the
    // console's, at their fixed numbers (host_streams.h); the runner's
    // output only when the console is copied there, as without a display.
    if (copy_out) dup2(STDOUT_FILENO, machine::kHostOutFd);
    dup2(STDERR_FILENO, machine::kHostErrFd);
    dup2(console_fd, machine::kConsoleFd);
    // The DOS console is one device: standard output and standard error of
    // every program reach it through one pipe, in the order written.
    dup2(console_fd, STDOUT_FILENO);
    dup2(console_fd, STDERR_FILENO);
    close(console_fd);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE, SIGBUS})
        signal(signo, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    shell::FdOutput out(STDOUT_FILENO);
    shell::DosBatchSource source;
    shell::Interpreter interpreter(out, source);
    interpreter.on_prompt = [&](bool waiting) {
        __atomic_store_n(&state->errorlevel, interpreter.status(), __ATOMIC_SEQ_CST);
        __atomic_store_n(&state->at_prompt, waiting ? 1 : 0, __ATOMIC_SEQ_CST);
    };
    _exit(interpreter.Boot(line ? &*line : nullptr));
}

// A process of the host as its /proc/PID/stat tells it.
struct ProcessStat {
    pid_t pid;
    char state;
    int session;
    unsigned long long start; // clock ticks after the host's boot
};

// The start of /proc/PID/WHAT, or "" once the process has ended (a process
// may end while it is read: then its file reads nothing).
std::string ProcFile(const char* pid, const char* what) {
    const std::string path = std::string("/proc/") + pid + "/" + what;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buffer[512];
    ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// Calls `each` for every live process of the session.
template <typename Each> void ForEachInSession(pid_t session, Each each) {
    DIR* proc = opendir("/proc");
    if (!proc) return;
    while (dirent* entry = readdir(proc)) {
        ProcessStat p{std::atoi(entry->d_name), 0, 0, 0};
        if (p.pid <= 1) continue;
        const std::string stat = ProcFile(entry->d_name, "stat");
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        int ppid, group;
        if (std::sscanf(stat.c_str() + paren + 1,
                        " %c %d %d %d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d "
                        "%*d %llu",
                        &p.state, &ppid, &group, &p.session, &p.start) == 5 &&
            p.session == session && p.state != 'Z')
            each(p);
    }
    closedir(proc);
}

// Ends every process of the interpreter's session.
void EndSession(pid_t session) {
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        ForEachInSession(session, [&](const ProcessStat& p) {
            kill(p.pid, SIGKILL);
            any = true;
        });
        if (!any) return;
        usleep(1000 << pass); // let the kernel finish the ones just killed
    }
}

// The program in front: the newest of the session started by a DOS path
// (argv[0] "C:\KESTREL\KESTREL.EXE"), by its file name; the interpreter
// when no program runs.
std::string ProgramInFront(pid_t session) {
    std::string name = "COMMAND.COM";
    unsigned long long newest = 0;
    ForEachInSession(session, [&](const ProcessStat& p) {
        if (p.start < newest) return;
        // argv[0] ends at the first NUL of the command line.
        const std::string argv0 = ProcFile(std::to_string(p.pid).c_str(), "cmdline").c_str();
        const size_t slash = argv0.rfind('\\');
        if (argv0.find(":\\") != 1 || slash + 1 >= argv0.size()) return;
        name = argv0.substr(slash + 1);
        newest = p.start;
    });
    return name;
}

// The runner's own children, as the kernel lists them for each of its
// threads; false when it does not list them.
bool Children(std::vector<pid_t>* children) {
    children->clear();
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    bool listed = true;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/children";
        FILE* file = std::fopen(path.c_str(), "re");
        if (!file) {
            // A thread that ended since the folder was read (the key
            // watcher ends beside the run) has no children; a kernel that
            // keeps no such list has no file for the main thread either.
            if (errno == ENOENT && std::atoi(task->d_name) != getpid()) continue;
            listed = false;
            break;
        }
        for (int pid; std::fscanf(file, "%d", &pid) == 1;)
            children->push_back(pid);
        std::fclose(file);
    }
    closedir(tasks);
    return listed;
}

// Ends the interpreter and whatever of the run still runs. The runner is
// the run's subreaper, so once the interpreter is gone everything it left
// running is the runner's child: each is ended and waited for, which takes
// no longer than the kernel takes to end it. Where the kernel does not list
// a process's children, the interpreter's session is looked for among all
// of the host's processes.
void EndRun(pid_t interpreter) {
    kill(interpreter, SIGKILL);
    while (waitpid(interpreter, nullptr, 0) < 0 && errno == EINTR)
        continue;
    std::vector<pid_t> left;
    bool yielded = false;
    for (;;) {
        pid_t reaped;
        while ((reaped = waitpid(-1, nullptr, WNOHANG)) > 0)
            continue;
        if (reaped < 0) return; // no child left
        // The interpreter's programs die with it (their parent-death
        // signal) as soon as they get the processor the runner shares with
        // them: given it first, they need not be looked for.
        if (!yielded) {
            yielded = true;
            sched_yield();
            continue;
        }
        if (!Children(&left) || left.empty()) break;
        for (pid_t pid : left)
            kill(pid, SIGKILL);
        while (waitpid(-1, nullptr, 0) < 0 && errno == EINTR)
            continue;
    }
    // The session keeps its number while any process is in it.
    EndSession(interpreter);
    while (waitpid(-1, nullptr, WNOHANG) > 0)
        continue;
}

// A front end that fails hard (a window whose display went away) ends the
// runner through exit(); the palmtop's programs end with it.
pid_t running_session = 0;
void EndRunningSession() {
    if (running_session > 0) EndSession(running_session);
}

// The palmtop has one processor, which its programs hand on to one another:
// on one host CPU each hand-over is a switch there, not the wake-up of
// another CPU. For as long as a run lasts, the runner, its threads and every
// process it starts keep to the CPU the run began on.
class OneCpu {
  public:
    OneCpu() {
        const int cpu = sched_getcpu();
        pinned_ = cpu >= 0 && sched_getaffinity(0, sizeof before_, &before_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        if (pinned_) CPU_SET(cpu, &one);
        pinned_ = pinned_ && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

  private:
    cpu_set_t before_;
    bool pinned_;
};

// Passes what the programs wrote on: to the host stream (unless `to` is
// -1) and the text screen. False at the end of the stream. What is taken
// from the stream is on the screen before the machine lock is let go, so an
// emulated program that waits for the stream to empty under the lock finds
// the screen up to date. The lock is taken only for a read that finds
// something (or the end): `ready` when a poll just saw so, else a look
// without the lock first, as the programs take the lock all the time.
bool Pump(machine::Image& img, int from, int to, machine::Console& console, bool ready) {
    char buffer[4096];
    for (;;) {
        if (!ready) {
            pollfd look{from, POLLIN, 0};
            if (poll(&look, 1, 0) <= 0) return true; // nothing more for now
        }
        ssize_t n;
        {
            machine::Locked hold(img);
            n = read(from, buffer, sizeof buffer);
            if (n > 0) console.WriteHeld(std::string_view(buffer, static_cast<size_t>(n)));
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true; // nothing more for now
        if (n == 0) return false;
        for (ssize_t done = to < 0 ? n : 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break; // the host stream is gone; the screen still shows it
            done += w;
        }
        // A pipe's read that leaves room in the buffer emptied it.
        if (static_cast<size_t>(n) < sizeof buffer) return true;
        ready = true;
    }
}

// The futex of waiting readers cannot be polled: a thread turns it into
// an event the run's loop can wait for along with the output.
struct KeyWatch {
    machine::Image* img;
    int wanted; // the event
    std::atomic<bool> stop;
};

void* WatchKeys(void* arg) {
    KeyWatch& watch = *static_cast<KeyWatch*>(arg);
    for (;;) {
        // Read before the stop flag, so the wake-up at the end is seen.
        const uint32_t seen = machine::WantSeq(*watch.img);
        if (watch.stop) return nullptr;
        if (machine::KeyWanted(*watch.img)) {
            const uint64_t one = 1;
            (void)!write(watch.wanted, &one, sizeof one);
        }
        machine::WaitKeyWanted(*watch.img, seen, -1);
    }
}

// The watcher waits and looks, nothing more: a small stack of its own, and
// nothing taken from the heap, so it neither makes nor ends an allocator
// arena of its own (which costs more than the thread).
constexpr size_t kKeyWatchStack = 256 * 1024;

bool StartKeyWatch(KeyWatch* watch, pthread_t* thread) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, kKeyWatchStack);
    const bool started = pthread_create(thread, &attr, WatchKeys, watch) == 0;
    pthread_attr_destroy(&attr);
    return started;
}

} // namespace

int RunHeadless(const HeadlessRun& run) {
    machine::Image& img = machine::Current();
    const OneCpu one_cpu;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::perror("palmtop: pipe");
        return 2;
    }
    auto* state = static_cast<PromptState*>(mmap(
        nullptr, sizeof(PromptState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (state == MAP_FAILED) {
        std::perror("palmtop: mmap");
        return 2;
    }
    sigset_t taken, waiting;
    sigemptyset(&taken);
    struct sigaction act = {};
    act.sa_handler = OnStop;
    for (int signo : kStopSignals) {
        sigaddset(&taken, signo);
        sigaction(signo, &act, nullptr);
    }
    act.sa_handler = OnChild;
    sigaddset(&taken, SIGCHLD);
    sigaction(SIGCHLD, &act, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigprocmask(SIG_BLOCK, &taken, &waiting);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::fflush(nullptr);
    const pid_t runner = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("palmtop: fork");
        return 2;
    }
    if (pid == 0) {
        close(out[0]);
        RunInterpreter(out[1], run.command_line, state, runner, !run.display);
    }
    running_session = pid;
    static const bool ends_at_exit = std::atexit(EndRunningSession) == 0;
    (void)ends_at_exit;
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    int wanted = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // What the run holds, let go at its end.
    auto release = [&] {
        close(out[0]);
        close(wanted);
        munmap(state, sizeof(PromptState));
        sigprocmask(SIG_SETMASK, &waiting, nullptr);
    };
    KeyWatch watch{&img, wanted, {false}};
    pthread_t watcher;
    if (!StartKeyWatch(&watch, &watcher)) {
        std::fputs("palmtop: no thread for the keyboard\n", stderr);
        EndRun(pid);
        running_session = 0;
        release();
        return 2;
    }

    machine::Console console(img);
    bool out_open = true;
    // With a display the text screen is the console's only place.
    const int to_out = run.display ? -1 : STDOUT_FILENO;
    auto drain = [&](bool ready = false) {
        if (out_open) out_open = Pump(img, out[0], to_out, console, ready);
    };
    KeyFeed feed(img, run.keys, run.advance_clock,
                 [&](const std::string& path, std::string* error) {
                     drain();
                     return SaveScreen(img, path, error, run.shot_colours);
                 });

    int status = -1;
    bool timed_out = false;
    const long long deadline =
        run.timeout_seconds > 0 && !run.display ? Monotonic() + run.timeout_seconds * kSecondNs : 0;
    std::optional<PowerSwitch> power;
    if (run.display) power.emplace(img, *run.display);
    long long next_look = 0;
    const timespec display_step{0, kDisplayStepNs};
    while (status < 0) {
        pollfd fds[] = {{out_open ? out[0] : -1, POLLIN, 0}, {wanted, POLLIN, 0}};
        timespec left{};
        if (deadline) {
            const long long ns = std::max(0LL, deadline - Monotonic());
            left = timespec{static_cast<time_t>(ns / kSecondNs), static_cast<long>(ns % kSecondNs)};
        }
        int n = ppoll(fds, 2, run.display ? &display_step : deadline ? &left : nullptr, &waiting);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && fds[0].revents) drain(true);
        if (stop_signal) {
            status = 128 + stop_signal;
            break;
        }
        if (deadline && Monotonic() >= deadline) {
            timed_out = true;
            status = kTimedOut;
            break;
        }
        // The first interpreter's end switches the palmtop off.
        int ended_status;
        if (child_ended && Ended(pid, &ended_status)) {
            status = run.display ? 0 : ended_status;
            break;
        }
        if (fds[1].revents) {
            uint64_t count;
            (void)!read(wanted, &count, sizeof count);
            // Everything the waiting program wrote is on the screen by now.
            drain();
            const bool at_prompt = __atomic_load_n(&state->at_prompt, __ATOMIC_SEQ_CST);
            if (run.end_at_prompt && at_prompt && !run.display)
                status = __atomic_load_n(&state->errorlevel, __ATOMIC_SEQ_CST);
            else if (feed.Step() == KeyFeed::Result::kOut && !run.display)
                status =
                    at_prompt ? __atomic_load_n(&state->errorlevel, __ATOMIC_SEQ_CST) : kKeysRanOut;
        }
        if (run.display) {
            const long long now = Monotonic();
            if (now >= next_look) {
                run.display->Running(ProgramInFront(pid));
                next_look = now + kProgramLookNs;
            }
            const bool at_prompt = __atomic_load_n(&state->at_prompt, __ATOMIC_SEQ_CST);
            if (power->Answered() ||
                (!run.display->Step(0) && power->Asked(at_prompt, ProgramInFront(pid))))
                status = 0;
        }
    }
    if (run.keys_delivered) *run.keys_delivered = feed.delivered();
    // Whatever still runs of the palmtop ends with the run: the waiting
    // program, the interpreter at its prompt, anything they left behind;
    // the watcher ends meanwhile.
    watch.stop = true;
    machine::WakeKeyWanted(img);
    EndRun(pid);
    running_session = 0;
    pthread_join(watcher, nullptr);
    drain();

    if (!run.final_shot.empty()) {
        std::string error;
        if (!SaveScreen(img, run.final_shot, &error, run.shot_colours))
            std::fprintf(stderr, "palmtop: %s\n", error.c_str());
    }
    for (const std::string& error : feed.errors())
        std::fprintf(stderr, "palmtop: %s\n", error.c_str());
    if (timed_out)
        std::fprintf(stderr, "palmtop: the run was ended at its time-out of %d s\n",
                     run.timeout_seconds);
    release();
    return status < 0 ? 2 : status;
}

} // namespace front

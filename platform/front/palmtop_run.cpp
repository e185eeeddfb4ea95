#include "platform/front/palmtop_run.h"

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
// be ended safely. Asked once.
bool Ended(pid_t pid, int* status) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid)
        return false;
    *status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    // A crash of the interpreter is named, as one of its programs' is; the
    // runner's own end of it is SIGKILL.
    if (info.si_code != CLD_EXITED && info.si_status != SIGKILL)
        std::fprintf(stderr, "palmtop: the command interpreter died of signal %d (%s)\n",
                     info.si_status, strsignal(info.si_status));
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

// The run's resources, each owned by an object that lets it go.

// The pipe the programs' console comes through: the interpreter's session
// writes into one end, the runner reads the other without blocking.
class ConsolePipe {
  public:
    ConsolePipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~ConsolePipe() {
        CloseWriteEnd();
        if (fds_[0] >= 0) close(fds_[0]);
    }
    ConsolePipe(const ConsolePipe&) = delete;
    ConsolePipe& operator=(const ConsolePipe&) = delete;
    bool ok() const { return fds_[0] >= 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    // Once the interpreter holds the write end, the runner lets go of its
    // own, so the pipe ends when the session's last writer does.
    void CloseWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2];
};

// The page the interpreter tells the runner its state in.
class SharedPromptState {
  public:
    SharedPromptState()
        : state_(
              static_cast<PromptState*>(mmap(nullptr, sizeof(PromptState), PROT_READ | PROT_WRITE,
                                             MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {}
    ~SharedPromptState() {
        if (ok()) munmap(state_, sizeof(PromptState));
    }
    SharedPromptState(const SharedPromptState&) = delete;
    SharedPromptState& operator=(const SharedPromptState&) = delete;
    bool ok() const { return state_ != MAP_FAILED; }
    PromptState* get() const { return state_; }
    bool at_prompt() const { return __atomic_load_n(&state_->at_prompt, __ATOMIC_SEQ_CST); }
    int errorlevel() const { return __atomic_load_n(&state_->errorlevel, __ATOMIC_SEQ_CST); }

  private:
    PromptState* state_;
};

// The signals that stop a run and the interpreter's end, taken for as long
// as the run lasts: blocked but while the loop waits (`waiting()`, the mask
// to wait with), so none is lost. The mask before is put back at the end.
class RunSignals {
  public:
    RunSignals() {
        sigset_t taken;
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
        sigprocmask(SIG_BLOCK, &taken, &waiting_);
    }
    ~RunSignals() { sigprocmask(SIG_SETMASK, &waiting_, nullptr); }
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;
    const sigset_t* waiting() const { return &waiting_; }

  private:
    sigset_t waiting_;
};

// The interpreter and everything it starts, in a session of its own. Ended
// by End() at the run's end, or by the owner's end on any way out before.
class InterpreterSession {
  public:
    // Forks the interpreter, which writes the console into `console`.
    bool Start(const PalmtopRun& run, ConsolePipe& console, PromptState* state) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::fflush(nullptr);
        const pid_t runner = getpid();
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(console.read_end());
            RunInterpreter(console.write_end(), run.command_line, state, runner, !run.display);
        }
        running_session = pid_;
        static const bool ends_at_exit = std::atexit(EndRunningSession) == 0;
        (void)ends_at_exit;
        console.CloseWriteEnd();
        return true;
    }
    ~InterpreterSession() { End(); }
    InterpreterSession() = default;
    InterpreterSession(const InterpreterSession&) = delete;
    InterpreterSession& operator=(const InterpreterSession&) = delete;
    pid_t pid() const { return pid_; }
    void End() {
        if (pid_ <= 0) return;
        EndRun(pid_);
        running_session = 0;
        pid_ = 0;
    }

  private:
    pid_t pid_ = 0;
};

// The thread that turns key waits into an event (`event()`) the loop waits
// for beside the console.
class KeyWatcher {
  public:
    explicit KeyWatcher(machine::Image& img)
        : event_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), watch_{&img, event_, {false}} {}
    ~KeyWatcher() {
        AskToStop();
        Join();
        close(event_);
    }
    KeyWatcher(const KeyWatcher&) = delete;
    KeyWatcher& operator=(const KeyWatcher&) = delete;
    bool Start() { return started_ = StartKeyWatch(&watch_, &thread_); }
    int event() const { return event_; }
    // Wakes the thread to see it is to end; Join then waits for it.
    void AskToStop() {
        watch_.stop = true;
        machine::WakeKeyWanted(*watch_.img);
    }
    void Join() {
        if (started_) pthread_join(thread_, nullptr);
        started_ = false;
    }

  private:
    int event_;
    KeyWatch watch_;
    pthread_t thread_{};
    bool started_ = false;
};

// The run from its start to its end: the console passed on, keys fed to
// the programs that wait, the display shown and asked, until an end comes.
class RunLoop {
  public:
    RunLoop(machine::Image& img, const PalmtopRun& run, int console_fd,
            const SharedPromptState& state, const InterpreterSession& session, KeyWatcher& keys)
        : img_(img), run_(run), console_fd_(console_fd), state_(state), session_(session),
          keys_(keys), console_(img),
          feed_(img, run.keys, run.advance_clock,
                [this](const std::string& path, std::string* error) {
                    Drain();
                    return SaveScreen(img_, path, error, run_.shot_colours);
                }) {
        if (run.display) power_.emplace(img, *run.display);
    }

    // Runs until the run ends; its status, or -1 when the wait failed.
    int Run(const sigset_t* waiting) {
        const long long deadline = run_.timeout_seconds > 0 && !run_.display
                                       ? Monotonic() + run_.timeout_seconds * kSecondNs
                                       : 0;
        const timespec display_step{0, kDisplayStepNs};
        int status = -1;
        while (status < 0) {
            pollfd fds[] = {{out_open_ ? console_fd_ : -1, POLLIN, 0}, {keys_.event(), POLLIN, 0}};
            timespec left{};
            if (deadline) {
                const long long ns = std::max(0LL, deadline - Monotonic());
                left = timespec{static_cast<time_t>(ns / kSecondNs),
                                static_cast<long>(ns % kSecondNs)};
            }
            int n = ppoll(fds, 2,
                          run_.display ? &display_step
                          : deadline   ? &left
                                       : nullptr,
                          waiting);
            if (n < 0 && errno != EINTR) break;
            if (n > 0 && fds[0].revents) Drain(true);
            if (stop_signal) return 128 + stop_signal;
            if (deadline && Monotonic() >= deadline) {
                timed_out_ = true;
                return kTimedOut;
            }
            // The first interpreter's end switches the palmtop off.
            int ended_status;
            if (child_ended && Ended(session_.pid(), &ended_status))
                return run_.display ? 0 : ended_status;
            if (fds[1].revents) status = KeyWanted();
            if (run_.display && status < 0) status = ShowDisplay();
        }
        return status;
    }

    // What the programs wrote and has not been passed on yet.
    void Drain(bool ready = false) {
        // With a display the text screen is the console's only place.
        const int to_out = run_.display ? -1 : STDOUT_FILENO;
        if (out_open_) out_open_ = Pump(img_, console_fd_, to_out, console_, ready);
    }

    // After the run: the last screenshot and what the run has to say.
    void Report() const {
        if (!run_.final_shot.empty()) {
            std::string error;
            if (!SaveScreen(img_, run_.final_shot, &error, run_.shot_colours))
                std::fprintf(stderr, "palmtop: %s\n", error.c_str());
        }
        for (const std::string& error : feed_.errors())
            std::fprintf(stderr, "palmtop: %s\n", error.c_str());
        if (timed_out_)
            std::fprintf(stderr, "palmtop: the run was ended at its time-out of %d s\n",
                         run_.timeout_seconds);
    }

    size_t keys_delivered() const { return feed_.delivered(); }

  private:
    // A program waits for a key: the next of the script, or the run's end
    // when it has none left (or the interpreter is at its prompt and the
    // run ends there). The run's status then, else -1.
    int KeyWanted() {
        uint64_t count;
        (void)!read(keys_.event(), &count, sizeof count);
        // Everything the waiting program wrote is on the screen by now.
        Drain();
        const bool at_prompt = state_.at_prompt();
        if (run_.end_at_prompt && at_prompt && !run_.display) return state_.errorlevel();
        if (feed_.Step() == KeyFeed::Result::kOut && !run_.display)
            return at_prompt ? state_.errorlevel() : kKeysRanOut;
        return -1;
    }

    // The display's turn: its title told the program in front now and
    // then, its events taken; 0 once the palmtop is switched off, else -1.
    int ShowDisplay() {
        const long long now = Monotonic();
        if (now >= next_look_) {
            run_.display->Running(ProgramInFront(session_.pid()));
            next_look_ = now + kProgramLookNs;
        }
        if (power_->Answered() ||
            (!run_.display->Step(0) &&
             power_->Asked(state_.at_prompt(), ProgramInFront(session_.pid()))))
            return 0;
        return -1;
    }

    machine::Image& img_;
    const PalmtopRun& run_;
    const int console_fd_;
    const SharedPromptState& state_;
    const InterpreterSession& session_;
    KeyWatcher& keys_;
    machine::Console console_;
    KeyFeed feed_;
    std::optional<PowerSwitch> power_;
    bool out_open_ = true;
    bool timed_out_ = false;
    long long next_look_ = 0;
};

} // namespace

int RunPalmtop(const PalmtopRun& run) {
    machine::Image& img = machine::Current();
    const OneCpu one_cpu;
    ConsolePipe console;
    if (!console.ok()) {
        std::perror("palmtop: pipe");
        return 2;
    }
    SharedPromptState state;
    if (!state.ok()) {
        std::perror("palmtop: mmap");
        return 2;
    }
    const RunSignals signals;
    InterpreterSession session;
    if (!session.Start(run, console, state.get())) {
        std::perror("palmtop: fork");
        return 2;
    }
    fcntl(console.read_end(), F_SETFL, O_NONBLOCK);
    KeyWatcher keys(img);
    if (!keys.Start()) {
        std::fputs("palmtop: no thread for the keyboard\n", stderr);
        return 2;
    }

    RunLoop loop(img, run, console.read_end(), state, session, keys);
    const int status = loop.Run(signals.waiting());
    if (run.keys_delivered) *run.keys_delivered = loop.keys_delivered();
    // Whatever still runs of the palmtop ends with the run: the waiting
    // program, the interpreter at its prompt, anything they left behind;
    // the watcher ends meanwhile.
    keys.AskToStop();
    session.End();
    keys.Join();
    loop.Drain();
    loop.Report();
    return status < 0 ? 2 : status;
}

} // namespace front

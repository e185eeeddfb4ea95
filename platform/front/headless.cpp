#include "platform/front/headless.h"

#include "platform/front/keyfeed.h"
#include "platform/front/screenshot.h"
#include "platform/machine/console.h"
#include "platform/machine/keyboard.h"
#include "platform/shell/dos_source.h"
#include "platform/shell/interpreter.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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

// How often a display is shown anew while nothing else happens.
constexpr long kDisplayStepNs = 20'000'000;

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
                                 PromptState* state, pid_t runner) {
    // A session of its own holds the interpreter and every program it starts,
    // so the runner can end them all; no one reads the host's terminal.
    setsid();
    // Whatever ends the runner ends the interpreter, and with it each
    // program it runs (they are bound to it alike).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != runner) _exit(128 + SIGKILL);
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
        __atomic_store_n(&state->errorlevel, interpreter.errorlevel(), __ATOMIC_SEQ_CST);
        __atomic_store_n(&state->at_prompt, waiting ? 1 : 0, __ATOMIC_SEQ_CST);
    };
    _exit(interpreter.Boot(line ? &*line : nullptr));
}

// Ends every process of the interpreter's session.
void EndSession(pid_t session) {
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        DIR* proc = opendir("/proc");
        if (!proc) return;
        while (dirent* entry = readdir(proc)) {
            pid_t pid = std::atoi(entry->d_name);
            if (pid <= 1) continue;
            // A process may end while it is read: then its file reads nothing.
            std::string path = "/proc/" + std::string(entry->d_name) + "/stat";
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            char buffer[512];
            ssize_t n = read(fd, buffer, sizeof buffer - 1);
            close(fd);
            if (n <= 0) continue;
            std::string text(buffer, static_cast<size_t>(n));
            size_t paren = text.rfind(')');
            if (paren == std::string::npos) continue;
            char state;
            int ppid, group, sid;
            if (std::sscanf(text.c_str() + paren + 1, " %c %d %d %d", &state, &ppid, &group,
                            &sid) == 4 &&
                sid == session && state != 'Z') {
                kill(pid, SIGKILL);
                any = true;
            }
        }
        closedir(proc);
        if (!any) return;
        usleep(1000 << pass); // let the kernel finish the ones just killed
    }
}

// Ends the interpreter and whatever of the run still runs. The runner is
// the run's subreaper, so once the interpreter is gone everything it left
// running is the runner's child. Usually nothing is, and then no other
// process of the host needs to be looked at.
void EndRun(pid_t interpreter) {
    kill(interpreter, SIGKILL);
    while (waitpid(interpreter, nullptr, 0) < 0 && errno == EINTR)
        continue;
    pid_t reaped;
    while ((reaped = waitpid(-1, nullptr, WNOHANG)) > 0)
        continue;
    if (reaped < 0) return; // no child left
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

// Passes what the programs wrote on: to the host stream and the text screen.
// False at the end of the stream.
bool Pump(int from, int to, machine::Console& console) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true; // nothing more for now
        if (n == 0) return false;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break; // the host stream is gone; the screen still shows it
            done += w;
        }
        console.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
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
        RunInterpreter(out[1], run.command_line, state, runner);
    }
    running_session = pid;
    static const bool ends_at_exit = std::atexit(EndRunningSession) == 0;
    (void)ends_at_exit;
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    int wanted = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    // The futex of waiting readers cannot be polled: a thread turns it into
    // an event the loop below can wait for along with the output.
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        for (;;) {
            // Read before the stop flag, so the wake-up at the end is seen.
            uint32_t seen = machine::WantSeq(img);
            if (stop) return;
            if (machine::KeyWanted(img)) {
                uint64_t one = 1;
                (void)!write(wanted, &one, sizeof one);
            }
            machine::WaitKeyWanted(img, seen, -1);
        }
    });

    machine::Console console(img);
    bool out_open = true;
    auto drain = [&] {
        if (out_open) out_open = Pump(out[0], STDOUT_FILENO, console);
    };
    KeyFeed feed(img, run.keys, run.advance_clock,
                 [&](const std::string& path, std::string* error) {
                     drain();
                     return SaveScreen(img, path, error);
                 });

    int status = -1;
    // With a display the run ends when it is closed, not when the
    // interpreter ends or the script's keys run out.
    int ended_status = -1;
    const timespec display_step{0, kDisplayStepNs};
    while (status < 0) {
        pollfd fds[] = {{out_open ? out[0] : -1, POLLIN, 0}, {wanted, POLLIN, 0}};
        int n = ppoll(fds, 2, run.display ? &display_step : nullptr, &waiting);
        if (n < 0 && errno != EINTR) break;
        drain();
        if (stop_signal) {
            status = 128 + stop_signal;
            break;
        }
        if (ended_status < 0 && child_ended && Ended(pid, &ended_status) && !run.display) {
            status = ended_status;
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
        if (run.display && !run.display->Step(0))
            status = ended_status >= 0 ? ended_status
                                       : __atomic_load_n(&state->errorlevel, __ATOMIC_SEQ_CST);
    }
    if (run.keys_delivered) *run.keys_delivered = feed.delivered();
    // Whatever still runs of the palmtop ends with the run: the waiting
    // program, the interpreter at its prompt, anything they left behind;
    // the watcher ends meanwhile.
    stop = true;
    machine::WakeKeyWanted(img);
    EndRun(pid);
    running_session = 0;
    watcher.join();
    drain();

    if (!run.final_shot.empty()) {
        std::string error;
        if (!SaveScreen(img, run.final_shot, &error))
            std::fprintf(stderr, "palmtop: %s\n", error.c_str());
    }
    for (const std::string& error : feed.errors())
        std::fprintf(stderr, "palmtop: %s\n", error.c_str());
    close(out[0]);
    close(wanted);
    munmap(state, sizeof(PromptState));
    sigprocmask(SIG_SETMASK, &waiting, nullptr);
    return status < 0 ? 2 : status;
}

} // namespace front

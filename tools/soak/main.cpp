// soak: the launcher driven by random keys on a scratch palmtop, run after
// run, each from a fresh drive, until enough keys were taken. A run that
// crashes, leaks, hangs or changes a file its keys did not ask to change is
// a finding: its number, what was found and its folder are reported, and
// `soak --run NUMBER` runs it again exactly.
#include "platform/dos/host.h"
#include "platform/front/keyscript.h"
#include "platform/front/palmtop_run.h"
#include "platform/machine/image.h"
#include "tools/soak/monkey.h"
#include "tools/soak/scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: soak [--from NUMBER] [--keys COUNT] [--per-run COUNT] [--jobs COUNT]\n"
    "            [--work DIR] [--keep] [--run NUMBER]\n"
    "Drives the launcher with random keys on scratch palmtops: runs numbered from\n"
    "NUMBER (1), each with --per-run keys (400) on a fresh drive, until --keys keys\n"
    "(10000) were taken, --jobs runs (the processors) at a time, in --work (a new\n"
    "folder in /tmp; --keep keeps every run's folder there). --run runs one number\n"
    "again. A crash, a leak, undefined\n"
    "behaviour, a run that does not end, or a file changed that its keys did not\n"
    "ask to change is a finding: the run's folder is kept and the exit status is 1.\n";

// A run that has not ended by then hangs.
constexpr auto kRunTime = std::chrono::seconds(300);
// The time the programs see, moving on one second per key.
constexpr std::time_t kClock = 1767261600; // 2026-01-01

struct Options {
    uint32_t from = 1;
    long keys = 10000;
    int per_run = 400;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    std::string work;
    bool one = false;
    bool keep = false;
};

[[noreturn]] void Usage(const std::string& error) {
    std::fprintf(stderr, "soak: %s\n%s", error.c_str(), kUsage);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg == "--keep") {
            o.keep = true;
            continue;
        }
        if (i + 1 == argc) Usage(arg + " needs a value");
        const std::string value = argv[++i];
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        const bool numeric = !value.empty() && *end == '\0' && number >= 0;
        if (arg == "--work") {
            o.work = value;
        } else if (!numeric) {
            Usage("bad " + arg + " '" + value + "'");
        } else if (arg == "--from" || arg == "--run") {
            o.from = static_cast<uint32_t>(number);
            o.one = arg == "--run";
        } else if (arg == "--keys") {
            o.keys = number;
        } else if (arg == "--per-run" && number > 0) {
            o.per_run = static_cast<int>(number);
        } else if (arg == "--jobs" && number > 0) {
            o.jobs = static_cast<int>(number);
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (o.jobs < 1) o.jobs = 1;
    return o;
}

// The programs the scratch drive links to: those built beside this one.
soak::Programs Beside() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    return {(bin / "kestrel").string(), (bin / "spark").string(), (bin / "100").string()};
}

// In the run's own process: the palmtop of the run, the launcher started
// at the prompt with the keys, again each time it ends, until the keys are
// taken. Writes the last status and the number of keys taken to
// `dir`/result.
[[noreturn]] void Palmtop(const fs::path& dir, const std::string& script) {
    const int out = open((dir / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(out);
    const std::string image = (dir / "machine.img").string();
    std::string error;
    machine::Image* img = nullptr;
    if (machine::CreateFile(image, {}, &error)) img = machine::OpenFile(image, &error);
    if (!img || !dos::Mount(*img, 2, (dir / "c").string(), &error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        _exit(3);
    }
    machine::Boot(*img);
    machine::Use(img);
    img->fixed_clock = kClock;
    setenv(machine::kMachineVariable, image.c_str(), 1);
    setenv(dos::kDriveTable, dos::DriveTable(*img).c_str(), 1);
    // The recorder on C:\BIN is the one host program of the drive's own.
    std::error_code ec;
    setenv(dos::kHostProgramsVariable, fs::canonical(dir / "c" / "bin", ec).c_str(), 1);

    std::vector<front::ScriptStep> keys;
    if (!front::ParseKeyScript(script, "keys", &keys, &error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        _exit(3);
    }
    // When the launcher ends, the user starts it again, on the same drive,
    // with the keys left.
    size_t taken = 0;
    int status = 0;
    while (taken < keys.size()) {
        front::PalmtopRun run;
        run.keys.assign(keys.begin() + static_cast<long>(taken), keys.end());
        run.advance_clock = true;
        run.command_line = "C:\\KESTREL\\KESTREL.EXE";
        run.end_at_prompt = true;
        size_t delivered = 0;
        run.keys_delivered = &delivered;
        status = front::RunPalmtop(run);
        taken += delivered;
        if (status == front::kKeysRanOut || delivered == 0) break;
    }
    std::ofstream(dir / "result") << status << ' ' << taken << '\n';
    machine::CloseFile(img);
    _exit(0);
}

struct Run {
    uint32_t number;
    fs::path dir;
    std::string script;
    soak::Snapshot before, outside_before;
    pid_t pid;
    std::chrono::steady_clock::time_point start;
};

Run Start(const fs::path& work, uint32_t number, int per_run, const soak::Programs& programs) {
    Run run{
        number, work / ("run-" + std::to_string(number)), soak::MonkeyKeys(number, per_run), {}, {},
        -1,     std::chrono::steady_clock::now()};
    fs::remove_all(run.dir);
    fs::create_directories(run.dir);
    soak::LayOut(run.dir.string(), programs);
    std::ofstream(run.dir / "keys") << run.script;
    run.before = soak::Take((run.dir / "c").string());
    run.outside_before = soak::Take((run.dir / "outside").string());
    std::fflush(nullptr);
    run.pid = fork();
    if (run.pid == 0) Palmtop(run.dir, run.script);
    return run;
}

struct Totals {
    long keys = 0;
    long runs = 0;
    long programs = 0;
    long findings = 0;
};

// Judges an ended run; a clean one's folder goes.
void Finish(const Run& run, bool hung, bool keep, Totals* totals) {
    std::vector<std::string> found;
    int status = -1;
    size_t delivered = 0;
    if (hung) {
        found.push_back("the run did not end within " + std::to_string(kRunTime.count()) + " s");
    } else {
        std::ifstream result(run.dir / "result");
        if (!(result >> status >> delivered)) found.push_back("the run ended without a result");
    }
    if (status >= 128 && status != front::kKeysRanOut)
        found.push_back("the last program was ended by signal " + std::to_string(status - 128));
    for (std::string& line : soak::JudgeOutput(soak::ReadAll(run.dir / "output")))
        found.push_back(std::move(line));
    for (std::string& line :
         soak::JudgeFiles(run.before, soak::Take((run.dir / "c").string()), run.outside_before,
                          soak::Take((run.dir / "outside").string()),
                          soak::RemovingKeys(run.script, hung ? run.script.size() : delivered)))
        found.push_back(std::move(line));

    const std::string log = soak::ReadAll(run.dir / "record.log");
    totals->programs += std::count(log.begin(), log.end(), '\n');
    totals->keys += static_cast<long>(delivered);
    ++totals->runs;
    if (found.empty()) {
        if (!keep) fs::remove_all(run.dir);
        return;
    }
    ++totals->findings;
    std::printf("soak: run %u: finding, kept in %s\n", run.number, run.dir.c_str());
    for (const std::string& line : found)
        std::printf("soak: run %u:   %s\n", run.number, line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    const soak::Programs programs = Beside();
    fs::path work = o.work;
    if (work.empty()) {
        char pattern[] = "/tmp/soak.XXXXXX";
        if (!mkdtemp(pattern)) Usage("cannot make a work folder");
        work = pattern;
    }
    fs::create_directories(work);
    signal(SIGPIPE, SIG_IGN);

    Totals totals;
    std::map<pid_t, Run> running;
    uint32_t next = o.from;
    const int jobs = o.one ? 1 : o.jobs;
    for (;;) {
        while (static_cast<int>(running.size()) < jobs &&
               (o.one ? next == o.from : totals.keys < o.keys)) {
            Run run = Start(work, next++, o.per_run, programs);
            running.emplace(run.pid, std::move(run));
        }
        if (running.empty()) break;
        int status;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0 && running.count(pid)) {
            Finish(running.at(pid), false, o.keep, &totals);
            running.erase(pid);
            continue;
        }
        for (auto it = running.begin(); it != running.end();) {
            if (std::chrono::steady_clock::now() - it->second.start < kRunTime) {
                ++it;
                continue;
            }
            // The runner ends every program of the run when it is stopped.
            kill(it->first, SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            kill(it->first, SIGKILL);
            waitpid(it->first, nullptr, 0);
            Finish(it->second, true, o.keep, &totals);
            it = running.erase(it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("soak: %ld runs from number %u, %ld keys taken, %ld programs started, %ld %s\n",
                totals.runs, o.from, totals.keys, totals.programs, totals.findings,
                totals.findings == 1 ? "finding" : "findings");
    if (totals.findings == 0 && o.work.empty() && !o.keep) fs::remove_all(work);
    return totals.findings ? 1 : 0;
}

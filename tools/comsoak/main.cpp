// com-soak: random bytes run as .COM programs on scratch palmtops, each
// run bounded in time. The runner and the emulator must never crash, a run
// must end when its bound is reached, and nothing beside the drive may change. A finding
// names its run; `com-soak --run NUMBER` runs it again.
#include "tools/soak/scratch.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: com-soak [--runs COUNT] [--from NUMBER] [--jobs COUNT] [--run NUMBER]\n"
    "Runs COUNT (200) programs of random bytes as .COM files, numbered from NUMBER\n"
    "(1), each on a fresh palmtop for at most half a second, --jobs at a time. A\n"
    "runner that crashes or does not end at the bound, a program of the palmtop\n"
    "that dies of a signal, a sanitizer's report, or a change beside the drive is\n"
    "a finding: exit status 1.\n";

constexpr auto kBound = std::chrono::milliseconds(500);
constexpr auto kGrace = std::chrono::seconds(5); // for the runner to end once told
const std::string kOutsideNote = "nothing may touch this\r\n";

// A program of random bytes, with valid instructions mixed in where random
// bytes seldom reach (divisions of chosen operands, string moves, 32-bit
// addresses, far calls through random vectors) and calls of DOS functions,
// some with every register random, so that the services are reached as
// often as the CPU.
std::string Program(uint32_t number) {
    std::mt19937 rng(number);
    std::uniform_int_distribution<int> byte(0, 255), length(1, 2048), pick(0, 11);
    auto b = [&] { return static_cast<char>(byte(rng)); };
    std::string code;
    auto put = [&](std::initializer_list<int> bytes) {
        for (int v : bytes)
            code += v < 0 ? b() : static_cast<char>(v); // -1: a random byte
    };
    const int n = length(rng);
    while (static_cast<int>(code.size()) < n) {
        switch (pick(rng)) {
        case 0: put({0xB4, -1, 0xCD, 0x21}); break; // mov ah,N; int 21h
        case 1:
            // Every register random, DS and ES too: mov ax/bx/cx/dx/si/di,
            // push and pop the segments, int 21h.
            put({0xB8, -1,   -1, 0xBB, -1,   -1, 0xB9, -1,   -1,   0xBA, -1, -1,   0xBE, -1,
                 -1,   0xBF, -1, -1,   0x68, -1, -1,   0x1F, 0x68, -1,   -1, 0x07, 0xCD, 0x21});
            break;
        case 2:
            // mov edx,N; mov eax,N; mov ecx,N, each often a value at an edge
            // of the division (0, 1, -1, the most negative); then one of
            // DIV/IDIV CX or CL, with or without the operand-size prefix,
            // or AAM/AAD N.
            for (int reg : {0xBA, 0xB8, 0xB9}) {
                static constexpr uint32_t kEdges[] = {0, 1, 0xFFFFFFFF, 0x80000000, 0x8000};
                uint32_t v = static_cast<uint32_t>(rng());
                if (byte(rng) < 160) v = kEdges[byte(rng) % std::size(kEdges)];
                put({0x66, reg});
                for (int i = 0; i < 4; ++i)
                    put({static_cast<int>(v >> (8 * i) & 0xFF)});
            }
            switch (byte(rng) % 6) {
            case 0: put({0xF7, 0xF1}); break;                     // div cx
            case 1: put({0xF7, 0xF9}); break;                     // idiv cx
            case 2: put({0xF6, 0xF9}); break;                     // idiv cl
            case 3: put({0x66, 0xF7, 0xF9}); break;               // idiv ecx
            case 4: put({0xD4, byte(rng) < 128 ? 0 : -1}); break; // aam N
            default: put({0xD5, -1}); break;                      // aad N
            }
            break;
        case 3: put({0x66, 0xBB, -1, -1, -1, -1, 0x66, 0x67, 0x8B, 0x07}); break; // mov eax,[ebx]
        case 4: put({0xB9, -1, -1, 0xF3, byte(rng) % 2 ? 0xA4 : 0xAB}); break;    // rep movsb/stosw
        case 5: put({0xCD, -1}); break;                                           // int N
        default: code += b();
        }
    }
    return code;
}

// One run; its findings, one a line.
std::vector<std::string> Run(const std::string& palmtop, const fs::path& work, uint32_t number) {
    const fs::path dir = work / std::to_string(number);
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "NOTE.TXT", std::ios::binary) << kOutsideNote;
    std::ofstream(dir / "c" / "R.COM", std::ios::binary) << Program(number);
    const soak::Snapshot outside_before = soak::Take((dir / "outside").string());
    std::vector<std::string> found;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string out = (dir / "out").string(), root = "--root=" + (dir / "root").string();
        const std::string drive = "--drive=C=" + (dir / "c").string();
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr) ||
            !std::freopen("/dev/null", "r", stdin))
            _exit(127);
        execl(palmtop.c_str(), palmtop.c_str(), "--headless", root.c_str(), drive.c_str(), "--",
              "R", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        const auto spent = std::chrono::steady_clock::now() - start;
        if (!told && spent > kBound) {
            kill(pid, SIGTERM); // the runner ends its programs and itself
            told = true;
        }
        if (spent > kBound + kGrace) {
            found.push_back("the runner did not end at the bound");
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(status) && !(told && WTERMSIG(status) == SIGTERM))
        found.push_back("the runner died of signal " + std::to_string(WTERMSIG(status)));
    for (const std::string& line : soak::JudgeOutput(soak::ReadAll(dir / "out")))
        found.push_back(line);
    // Only the folder beside the drive is judged: the drive is the program's own.
    for (const std::string& line :
         soak::JudgeFiles({}, {}, outside_before, soak::Take((dir / "outside").string()), 0))
        found.push_back(line);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    long runs = 200, from = 1, one = 0;
    long jobs = static_cast<long>(std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 == argc) {
            std::fprintf(stderr, "com-soak: %s needs a value\n%s", arg.c_str(), kUsage);
            return 2;
        }
        const long value = std::strtol(argv[++i], nullptr, 10);
        if (arg == "--runs")
            runs = value;
        else if (arg == "--from")
            from = value;
        else if (arg == "--jobs")
            jobs = value;
        else if (arg == "--run")
            one = value;
        else {
            std::fprintf(stderr, "com-soak: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (one > 0) from = one, runs = 1;
    if (runs < 1 || from < 1 || jobs < 1) {
        std::fprintf(stderr, "com-soak: counts are at least 1\n");
        return 2;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string palmtop = (self.parent_path() / "palmtop").string();
    char pattern[] = "/tmp/com-soak.XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const fs::path work = pattern;

    std::vector<std::vector<std::string>> results(static_cast<size_t>(runs));
    std::vector<std::thread> workers;
    std::atomic<long> next{0};
    for (long j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (long i; (i = next++) < runs;) {
                const uint32_t number = static_cast<uint32_t>(from + i);
                results[static_cast<size_t>(i)] = Run(palmtop, work, number);
                if (results[static_cast<size_t>(i)].empty())
                    fs::remove_all(work / std::to_string(number), ec);
            }
        });
    for (std::thread& t : workers)
        t.join();
    int findings = 0;
    for (long i = 0; i < runs; ++i)
        for (const std::string& line : results[static_cast<size_t>(i)]) {
            std::printf("com-soak: run %ld (%s): %s\n", from + i,
                        (work / std::to_string(from + i)).c_str(), line.c_str());
            ++findings;
        }
    std::printf("com-soak: %ld runs of random .COM programs, %d findings\n", runs, findings);
    if (!findings) fs::remove_all(work, ec);
    return findings ? 1 : 0;
}

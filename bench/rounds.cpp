// Times whole commands in rotated rounds: each round runs every command
// once, starting one further along the list than the round before, so a
// machine whose speed drifts slows each command of a round alike and a
// ratio of two commands of one round keeps its meaning.
//
//   rounds ROUNDS WARMUP OUT.csv NAME=ARGV-FILE...
//
// An ARGV-FILE holds one argument a line. Output and errors of the commands
// go to /dev/null; their status is not looked at (the road script checks
// each command once before it is timed). OUT.csv gets "round,name,ms" rows
// for the rounds after the warm-up ones.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::string name;
    std::vector<std::string> argv;
};

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds from the spawn to the reaped end; below 0 when it could not start.
double Time(const Command& command, const posix_spawn_file_actions_t& quiet) {
    std::vector<char*> argv;
    for (const std::string& arg : command.argv)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        continue;
    return Now() - start;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: rounds ROUNDS WARMUP OUT.csv NAME=ARGV-FILE...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]), warmup = std::atoi(argv[2]);
    std::vector<Command> commands;
    for (int i = 4; i < argc; ++i) {
        const std::string word = argv[i];
        const auto equals = word.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "rounds: %s is not NAME=ARGV-FILE\n", argv[i]);
            return 2;
        }
        Command command{word.substr(0, equals), {}};
        std::ifstream in(word.substr(equals + 1));
        for (std::string line; std::getline(in, line);)
            command.argv.push_back(line);
        if (command.argv.empty()) {
            std::fprintf(stderr, "rounds: %s names no command\n", argv[i]);
            return 2;
        }
        commands.push_back(command);
    }
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 2;
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::fprintf(out, "round,name,ms\n");
    const int n = static_cast<int>(commands.size());
    for (int round = 0; round < warmup + rounds; ++round)
        for (int i = 0; i < n; ++i) {
            const Command& command = commands[(round + i) % n];
            const double ms = Time(command, quiet);
            if (ms < 0) {
                std::fprintf(stderr, "rounds: %s could not start\n", command.argv[0].c_str());
                return 1;
            }
            if (round >= warmup)
                std::fprintf(out, "%d,%s,%.4f\n", round - warmup + 1, command.name.c_str(), ms);
        }
    posix_spawn_file_actions_destroy(&quiet);
    return std::fclose(out) == 0 ? 0 : 1;
}

// The programs a test starts and the processes a run leaves behind.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// In a forked child: becomes the program `path` with `args` (argv[0] first);
// ends with 127 when it cannot.
[[noreturn]] inline void ExecProgram(const char* path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path, argv.data());
    _exit(127);
}

// The processes whose current folder is `folder` or lies below it: the
// programs of a run on that drive that are still there.
inline int ProcessesWorkingIn(std::string folder) {
    if (!folder.ends_with('/')) folder += '/';
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::read_symlink(e.path() / "cwd", ec);
        n += !ec && (cwd.string() + "/").starts_with(folder);
    }
    return n;
}

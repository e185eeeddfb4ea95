// Costs that must not grow with what the launcher is given: a name looked
// up in a big folder, a help page deep in a long file.
#include "bench/palmtop.h"

#include "app/help.h"
#include "platform/dos/dos.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A folder of `files` files named as the palmtop names them (lower case).
std::string Folder(int files) {
    const std::string folder = "BIG" + std::to_string(files);
    static std::vector<int> made;
    for (int n : made)
        if (n == files) return folder;
    made.push_back(files);
    bench::MakeFile(folder + "/keep", "");
    for (int i = 0; i < files; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "/f%06d.txt", i);
        close(open((bench::HostC(folder) + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    return folder;
}

// One lower-case host file found by its DOS name, its folder read or not.
void BM_LookupInFolder(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const std::string path =
        "C:\\" + Folder(files) + "\\F" + std::to_string(1000000 + files / 2).substr(1) + ".TXT";
    for (auto _ : state) {
        uint8_t attrib;
        if (dos::GetAttributes(path.c_str(), &attrib) != dos::kOk) std::abort();
    }
}
BENCHMARK(BM_LookupInFolder)->Arg(100)->Arg(50000)->ArgName("files")->Unit(benchmark::kMicrosecond);

// The help viewer's page beginning at a line, in a help file of 100,020
// lines, after the pages before it were shown once.
void BM_HelpPage(benchmark::State& state) {
    static bool written = false;
    if (!written) {
        written = true;
        std::string text;
        for (int n = 0; n < 100020; ++n)
            text +=
                "Line " + std::to_string(n) + " of the help file, as long as help lines are\r\n";
        bench::MakeFile("KESTREL/kestrel.hlp", text);
    }
    if (dos::ChangeDir("C:\\KESTREL") != dos::kOk) std::abort();
    const int line = static_cast<int>(state.range(0)) / 12 * 12;
    std::vector<std::string> rows;
    for (int at = 0; at <= line; at += 12)
        kestrel::HelpRows(at, &rows);
    for (auto _ : state)
        if (!kestrel::HelpRows(line, &rows) || rows.size() != 12) std::abort();
}
BENCHMARK(BM_HelpPage)->Arg(10)->Arg(100000)->ArgName("line")->Unit(benchmark::kMicrosecond);

} // namespace

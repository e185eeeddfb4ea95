// What the launcher takes for its everyday work in process: a key to the
// redrawn list, a full redraw in each layout (icons read from disk, as the
// launcher does for every drawn row), its pull-down menu, the Edit dialog,
// its menu file and a directory listing.
#include "bench/palmtop.h"

#include "app/display.h"
#include "app/editing.h"
#include "app/entries.h"
#include "app/items.h"
#include "app/mainloop.h"
#include "app/menudlg.h"
#include "app/menufile.h"
#include "platform/dos/dos.h"
#include "toolkit/higraph/higraph.h"
#include "toolkit/lograph/lograph.h"
#include "toolkit/misc/keyboard.h"
#include "toolkit/mnu/mnu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t kDown = 0x5000, kUp = 0x4800, kPgDn = 0x5100, kPgUp = 0x4900;
constexpr uint16_t kEsc = 0x011B;
constexpr int kEntries = 101;
constexpr int kIconWidth = 45, kIconDepth = 31;

// An icon of the size a one-column layout shows, in a pattern of stripes.
std::string IconFile() {
    const IMGHDR header{1, 1, kIconWidth, kIconDepth};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int row = 0; row < kIconDepth; ++row)
        bytes += std::string((kIconWidth + 7) / 8, static_cast<char>(row & 1 ? 0xAA : 0x55));
    return bytes;
}

// The launcher in C:\KESTREL with a menu of 101 entries, each with its
// icon beside the launcher and every fifth with an Alt+letter hot key; a
// folder of 99 files and folders to list; the Setup settings file a palmtop
// has, so the clock reads it once.
void SetUpLauncher() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string menu = "Benchmark\x01"
                       "3\r\n";
    for (int i = 0; i < kEntries; ++i) {
        char line[96];
        const std::string name = "PROG" + std::to_string(i);
        std::snprintf(line, sizeof line,
                      "%s.EXE %d.TXT\x01"
                      "C:\\WORK%d\x01"
                      "Program %d\x01%x\x01%x\r\n",
                      name.c_str(), i, i, i,
                      i % 5 ? 0 : AltKey(static_cast<unsigned char>('A' + i / 5)), 0x242);
        menu += line;
        bench::MakeFile("KESTREL/" + name + ".ICN", IconFile());
    }
    bench::MakeFile("KESTREL/MENU.DAT", menu);
    // Made in an order that is not the listing's: names from the middle.
    for (int i = 0; i < 99; ++i) {
        const int n = (i * 37) % 99;
        const std::string name = "files/" + std::string(n % 10 ? "doc" : "SUB") + std::to_string(n);
        bench::MakeFile(n % 10 ? name + ".txt" : name + "/inside.txt", std::string(n * 10, 'x'));
    }
    bench::MakeFile("_DAT/SETUP.ENV", std::string(16, '\0'));
    if (dos::ChangeDir("\\KESTREL") != dos::kOk) std::abort();
    kestrel::CopyText(kestrel::batchfile, "ksexe.bat");
    kestrel::InitBlank(60);
}

// The menu in layout `mode` with the selection in the middle of the second
// page.
void Show(int16_t mode) {
    SetUpLauncher();
    kestrel::CopyText(kestrel::datafile, "MENU.DAT");
    kestrel::dispmode = mode;
    if (!kestrel::LoadMenu(kestrel::datafile)) std::abort();
    ShowFKeys(kestrel::KeyLabels);
    kestrel::sel = 0;
    kestrel::top = 0;
    kestrel::SetDisplay(0);
    kestrel::MovePtr(static_cast<int16_t>(kestrel::maxlin + kestrel::maxlin / 2));
}

// One turn of the main loop: the title line with the clock, the key read
// from the keyboard, its action. `there` and `back` alternate, so the list
// stays where it was.
void KeyTurns(benchmark::State& state, uint16_t there, uint16_t back) {
    Show(static_cast<int16_t>(state.range(0)));
    state.SetLabel(state.range(0) >= 4 ? "icons" : "text");
    bool forth = true;
    for (auto _ : state) {
        const int16_t before = kestrel::sel;
        bench::Type({forth ? there : back});
        forth = !forth;
        ShowTopTime(kestrel::title, 1);
        kestrel::key = GetKey();
        kestrel::Dispatch();
        if (kestrel::sel == before) std::abort();
    }
}

// Down and Up: the pointer moves within the screen.
void BM_KeyPointerMove(benchmark::State& state) {
    KeyTurns(state, kDown, kUp);
}
BENCHMARK(BM_KeyPointerMove)
    ->Arg(2)
    ->DenseRange(4, 9)
    ->ArgName("layout")
    ->Unit(benchmark::kMicrosecond);

// PgDn and PgUp: the list scrolls a page and is redrawn.
void BM_KeyPageScroll(benchmark::State& state) {
    KeyTurns(state, kPgDn, kPgUp);
}
BENCHMARK(BM_KeyPageScroll)
    ->Arg(2)
    ->DenseRange(4, 9)
    ->ArgName("layout")
    ->Unit(benchmark::kMicrosecond);

// The whole list and its pointer drawn again in one layout (SetDisplay(0)).
void BM_Redraw(benchmark::State& state) {
    Show(static_cast<int16_t>(state.range(0)));
    for (auto _ : state)
        kestrel::SetDisplay(0);
    state.SetLabel(state.range(0) >= 4 ? "icons" : "text");
}
BENCHMARK(BM_Redraw)->DenseRange(1, 9)->ArgName("layout")->Unit(benchmark::kMicrosecond);

// The menu key's bar with its first pull-down, opened and closed.
void BM_PullDown(benchmark::State& state) {
    Show(2);
    for (auto _ : state) {
        bench::Type({kDown, kEsc, kEsc});
        if (HandleMenu(&kestrel::TopMenu, 6, 10) != MR_ESCAPE) std::abort();
        bench::AllTaken();
    }
}
BENCHMARK(BM_PullDown)->Unit(benchmark::kMicrosecond);

// F3 on an entry: the Edit dialog opened on it and closed with Esc.
void BM_EditDialog(benchmark::State& state) {
    Show(2);
    for (auto _ : state) {
        bench::Type({kEsc});
        if (kestrel::EditItem() != 0) std::abort();
        bench::AllTaken();
    }
}
BENCHMARK(BM_EditDialog)->Unit(benchmark::kMicrosecond);

void BM_ReadMenuFile(benchmark::State& state) {
    Show(2);
    for (auto _ : state)
        if (!kestrel::LoadMenu(kestrel::datafile) || kestrel::items != kEntries - 1) std::abort();
}
BENCHMARK(BM_ReadMenuFile)->Unit(benchmark::kMicrosecond);

void BM_WriteMenuFile(benchmark::State& state) {
    Show(2);
    for (auto _ : state)
        if (!kestrel::SaveMenu("SAVED.DAT")) std::abort();
}
BENCHMARK(BM_WriteMenuFile)->Unit(benchmark::kMicrosecond);

// A folder of 99 files and folders read into the list ("." and ".." make
// 101 entries), sorted and drawn, as directory mode reads it.
void BM_DirectoryListing(benchmark::State& state) {
    SetUpLauncher();
    kestrel::CopyText(kestrel::datafile, "C:\\FILES\\");
    kestrel::dispmode = -2;
    for (auto _ : state) {
        kestrel::ReadItems();
        if (kestrel::items != kEntries - 1) std::abort();
    }
}
BENCHMARK(BM_DirectoryListing)->Unit(benchmark::kMicrosecond);

} // namespace

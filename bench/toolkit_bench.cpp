// What the toolkit and the platform take for the launcher's pop-ups and for
// a screenshot.
#include "bench/palmtop.h"

#include "platform/front/screenshot.h"
#include "toolkit/misc/msgbox.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr uint16_t kEnter = 0x1C0D;

// The box a missing menu file brings up, from its drawing to Enter.
void BM_MessageBox(benchmark::State& state) {
    for (auto _ : state) {
        bench::Type({kEnter});
        const int result = MsgBox("Info", "Data file %s not found.|You may create a new one.",
                                  nullptr, "OK", "C:\\KESTREL\\MENU.DAT");
        if (result != 0) std::abort();
        bench::AllTaken();
    }
}
BENCHMARK(BM_MessageBox)->Unit(benchmark::kMicrosecond);

// The screen as a PNG file, as the runner saves it.
void BM_Screenshot(benchmark::State& state) {
    const std::string path = bench::HostC("shot.png");
    std::string error;
    for (auto _ : state)
        if (!front::SaveScreen(bench::Image(), path, &error)) std::abort();
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMicrosecond);

} // namespace

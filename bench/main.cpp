// The in-process costs of the launcher's work, on one palmtop for all.
#include "bench/palmtop.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::StartPalmtop()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::StopPalmtop();
    return 0;
}

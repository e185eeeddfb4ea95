// The in-process costs of the launcher's work, on one palmtop for all, then
// the targets they are held to, each with its figure and ok or MISSED.
#include "bench/palmtop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Keeps each benchmark's time per iteration in microseconds.
class Keeping : public benchmark::ConsoleReporter {
  public:
    Keeping() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                us[run.benchmark_name()] = run.GetAdjustedRealTime() /
                                           benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
    }
    std::map<std::string, double> us;
};

const char* Verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

void Targets(const std::map<std::string, double>& us) {
    auto at = [&us](const std::string& name) {
        auto it = us.find(name);
        return it == us.end() ? -1.0 : it->second;
    };
    std::printf("\nIn-process targets (one run; ratios of two figures of it)\n");
    double worst = 0;
    std::string which;
    for (const char* key : {"BM_KeyPointerMove", "BM_KeyPageScroll"})
        for (int layout = 4; layout <= 9; ++layout) {
            const std::string name = std::string(key) + "/layout:" + std::to_string(layout);
            if (at(name) > worst) worst = at(name), which = name;
        }
    // A run that timed none of them (a filter) has no figure to hold.
    std::printf("  a key in the icon layouts, slowest (%s)  %6.1f us   < 50      %s\n",
                which.c_str(), worst, Verdict(!which.empty() && worst < 50));
    const double small = at("BM_LookupInFolder/files:100"),
                 big = at("BM_LookupInFolder/files:50000");
    std::printf("  a lower-case name among 50,000 files / among 100    %5.2f       <= 2      %s\n",
                big / small, Verdict(small > 0 && big / small <= 2));
    const double early = at("BM_HelpPage/line:10"), deep = at("BM_HelpPage/line:100000");
    std::printf("  a help page at line 100,000 / at line 10            %5.2f       <= 1.2    %s\n",
                deep / early, Verdict(early > 0 && deep / early <= 1.2));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!bench::StartPalmtop()) return 1;
    Keeping reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::StopPalmtop();
    Targets(reporter.us);
    return 0;
}

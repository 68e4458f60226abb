// Saving and loading a system file of 250 planned devices of every model family (goal: each
// under 1 s). Loading clears the system, adds every device with its parameters and rebuilds the
// groups. The anchor is one copy of the saved text, the least that producing its bytes costs.

#include "RatioReporter.h"
#include "SystemFixture.h"

#include "base/Log.h"
#include "sysfile/SystemFile.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 250;

void FillSystem(systests::FakeSystem& system)
{
    for (int i = 0; i < kDevices; ++i) {
        const int type = systests::kFamilyTypes[size_t(i) % systests::kFamilyTypes.size()];
        system.AddPlanned(type, "Device " + std::to_string(i));
    }
}

void BM_SaveSystem(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    systests::FakeSystem system;
    FillSystem(system);
    sysfile::SystemFile file(system, system);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = file.SaveSystemFile(true);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SaveSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadSystem(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    systests::FakeSystem system;
    FillSystem(system);
    sysfile::SystemFile file(system, system);
    const std::string text = file.SaveSystemFile(true);
    for (auto _ : state) {
        const sysfile::SystemLoadReport report = file.LoadSystem(text);
        if (report.devicesAdded != kDevices)
            state.SkipWithError("not every device was loaded");
    }
}
BENCHMARK(BM_LoadSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyText(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    systests::FakeSystem system;
    FillSystem(system);
    const std::string text = sysfile::SystemFile(system, system).SaveSystemFile(true);
    for (auto _ : state) {
        std::string copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("Saving a system of 250 devices", "BM_SaveSystem", "BM_CopyText", 1000.0, "ms");
    reporter.PrintAgainst("Loading a system of 250 devices", "BM_LoadSystem", "BM_CopyText", 1000.0, "ms");
    benchmark::Shutdown();
    return 0;
}

// A 24-preset library written into one simulated device from a file and read back into a file:
// the import (25 entries, each confirmed by the device, with the pauses a device needs between
// entries) and the export (25 presets loaded and copied one after another).

#include "LibraryFixture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPresets = 24;

class LibraryBench : public libfakes::LibraryFixture {
public:
    LibraryBench() : LibraryFixture(kPresets) { handler = Connected(NewDevice()); }
    void TestBody() override {}
    using LibraryFixture::Path;

    std::unique_ptr<libfakes::LibraryTestHandler> handler;
};

void BM_WriteAndReadBackLibrary(benchmark::State& state)
{
    LibraryBench bench;
    if (!bench.handler) {
        state.SkipWithError("no simulated device");
        return;
    }
    const std::string file = bench.Path("lib.cdlb");
    const std::string back = bench.Path("back.cdlb");
    if (bench.handler->ExportLibraryFile(file, false) != 0) {
        state.SkipWithError("export failed");
        return;
    }
    double importSeconds = 0;
    double exportSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int written = bench.handler->ImportLibraryFile(file, false);
        const auto middle = std::chrono::steady_clock::now();
        const int read = bench.handler->ExportLibraryFile(back, false);
        const auto end = std::chrono::steady_clock::now();
        if (written != 0 || read != 0)
            state.SkipWithError("transfer failed");
        importSeconds += std::chrono::duration<double>(middle - start).count();
        exportSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["write_s"] = importSeconds / double(state.iterations());
    state.counters["read_back_s"] = exportSeconds / double(state.iterations());
}
BENCHMARK(BM_WriteAndReadBackLibrary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

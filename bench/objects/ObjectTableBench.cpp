// The rows of the object-list editor's table for the device with the most objects of the
// shipped descriptions (goal: under 5 ms, so that choosing a device in the editor never
// stalls the window). The anchor is one deep copy of the device's object list, the least that
// touching every object's values costs.

#include "RatioReporter.h"

#include "model/DescriptionFiles.h"
#include "model/DeviceObjectMap.h"
#include "shell/ObjectTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const model::ObjectList& LargestList()
{
    static const model::DeviceObjectMap map = [] {
        model::DeviceObjectMap read;
        std::string bytes;
        std::string error;
        model::ReadFileBytes(SONVARD_SOURCE_DIR "/data/dspobj.xml", bytes);
        model::ReadDescriptionMap(read, bytes, "", "dspobj.xml", error);
        return read;
    }();
    int largest = 0;
    for (int i = 1; i < map.GetCount(); ++i)
        if (map[i].GetCount() > map[largest].GetCount())
            largest = i;
    return map[largest];
}

void BM_ObjectTableRows(benchmark::State& state)
{
    const model::ObjectList& list = LargestList();
    for (auto _ : state) {
        const auto rows = shell::BuildObjectTable(list, true);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["objects"] = list.GetCount();
}
BENCHMARK(BM_ObjectTableRows)->Unit(benchmark::kMillisecond);

void BM_CopyList(benchmark::State& state)
{
    const model::ObjectList& list = LargestList();
    for (auto _ : state) {
        model::ObjectList copy(list);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_CopyList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("Object table of the largest device", "BM_ObjectTableRows", "BM_CopyList", 5.0, "ms");
    benchmark::Shutdown();
    return 0;
}

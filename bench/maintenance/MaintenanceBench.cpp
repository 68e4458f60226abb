// The auto renamer's run over 250 planned devices of every model family with 50 names given
// twice (goal: under 50 ms of the GUI thread), against the anchor of giving those 50 devices a
// name directly; and the merger's AutoLink of 250 planned against 250 real devices (goal: under
// 20 ms), against the anchor of filling the grids' rows from the 500 records.

#include "QuietDeviceWindow.h"
#include "RatioReporter.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceFakes.h"
#include "model/CDispatchBase.h"
#include "models/ModelSimSupport.h"
#include "base/Log.h"
#include "shell/DeviceSystem.h"
#include "shell/MergerLinks.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 250;
constexpr int kClashes = 50;
constexpr int kTypes[] = {99, 102, 106, 107, 110, 114, 115, 116, 120, 124, 125};

// The device map of the main window with 250 planned devices; the last 50 repeat earlier names.
class Devices {
public:
    Devices()
    {
        hub.GetTypeLists() = modeltests::DescribedTypes();
        for (int i = 0; i < kDevices; ++i) {
            device::DeviceInfo info;
            info.Type = kTypes[size_t(i) % std::size(kTypes)];
            info.UserName = OriginalName(i);
            if (system.GUI_AddDevice(info, true) == 0)
                ids.push_back(info.devid);
        }
    }
    static std::string OriginalName(int i)
    {
        return "Amp " + std::to_string(i < kDevices - kClashes ? i : (i - (kDevices - kClashes)) * 3);
    }
    void Restore()
    {
        for (int i = kDevices - kClashes; i < int(ids.size()); ++i)
            system.SetDeviceName(ids[size_t(i)], OriginalName(i));
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    shelltests::QuietDeviceWindow window;
    shell::DeviceSystem system{hub, app.Services(), window};
    std::vector<int> ids;
};

void BM_RenameRun(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    Devices devices;
    int changes = 0;
    for (auto _ : state) {
        changes = devices.system.Names().AreDeviceNamesOk().changes;
        state.PauseTiming();
        devices.Restore();
        state.ResumeTiming();
    }
    if (changes != kClashes)
        state.SkipWithError("the run did not rename the 50 clashes");
}
BENCHMARK(BM_RenameRun)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GiveFiftyNames(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    Devices devices;
    for (auto _ : state) {
        for (int i = kDevices - kClashes; i < kDevices; ++i)
            devices.system.SetDeviceName(devices.ids[size_t(i)], "Amp#" + std::to_string(i));
        state.PauseTiming();
        devices.Restore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GiveFiftyNames)->Unit(benchmark::kMillisecond)->Iterations(20);

// 250 planned and 250 real devices of the families; a fifth of them pair by serial, a fifth by
// address, a fifth by name, the rest stay unpaired.
std::pair<std::vector<device::DeviceInfo>, std::vector<device::DeviceInfo>> MergerLists()
{
    std::vector<device::DeviceInfo> planned;
    std::vector<device::DeviceInfo> real;
    for (int i = 0; i < kDevices; ++i) {
        device::DeviceInfo plan;
        device::DeviceInfo found;
        plan.DevName = found.DevName = "NV-" + std::to_string(kTypes[size_t(i) % std::size(kTypes)]);
        plan.UserName = "Plan " + std::to_string(i);
        found.UserName = "Real " + std::to_string(kDevices - 1 - i);
        found.Serial = 1000 + i;
        found.Con.Ethernet({10, 0, i / 200, i % 200 + 1});
        switch (i % 5) {
        case 0: plan.Serial = 1000 + i; break;
        case 1: plan.Con.Ethernet({10, 0, i / 200, i % 200 + 1}); break;
        case 2: plan.UserName = found.UserName; break;
        default: break;
        }
        planned.push_back(plan);
        real.push_back(found);
    }
    return {planned, real};
}

void BM_AutoLink(benchmark::State& state)
{
    base::SetLogLevel(base::LogNone);
    const auto [planned, real] = MergerLists();
    shell::MergerLinks links;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        links.Fill(planned, real);
        state.ResumeTiming();
        made = links.AutoLink();
    }
    state.counters["links"] = made;
}
BENCHMARK(BM_AutoLink)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_FillRows(benchmark::State& state)
{
    const auto [planned, real] = MergerLists();
    shell::MergerLinks links;
    for (auto _ : state) {
        links.Fill(planned, real);
        benchmark::DoNotOptimize(links.VirtualRows().data());
    }
}
BENCHMARK(BM_FillRows)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("Renaming 250 devices with 50 clashes", "BM_RenameRun", "BM_GiveFiftyNames", 50.0, "ms");
    reporter.PrintAgainst("AutoLink of 250 planned against 250 real devices", "BM_AutoLink", "BM_FillRows", 20.0, "ms");
    benchmark::Shutdown();
    return 0;
}

// Resident memory of the running main window (offscreen, over a copy of the built program
// folder) with 52 online simulated devices, two of every product, with their device and monitor
// pages, their live values and meters: after the devices are loaded and the live refresh has run
// a while, and again after every device page has been looked at once (tab by tab). The anchor is
// the same window before any device was added, measured in the same run. The simulated devices
// run in a child process, so that the memory measured is the program's alone.
// Run from a build that has made the program folder (target program_data).

#include "ForkedSimulator.h"
#include "ProcessMemory.h"
#include "StreamingDevices.h"
#include "WindowProgram.h"
#include "app/Sonvard3.h"
#include "shell/DeviceSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPerProduct = 2;
constexpr int kSettleMs = 3000;
constexpr double kGoalMb = 150;

// Every product of the program folder's description file: type code and product name.
std::vector<std::pair<int, std::string>> Products()
{
    std::vector<std::pair<int, std::string>> products;
    const model::DeviceObjectMap& map = benchsupport::DescribedTypes();
    for (int t = 0; t < map.GetCount(); ++t)
        products.emplace_back(map[t].type, map[t].name);
    return products;
}

const std::vector<std::pair<int, std::string>>& AllProducts()
{
    static const auto products = Products();
    return products;
}

int DeviceCount() { return kPerProduct * static_cast<int>(AllProducts().size()); }
const std::pair<int, std::string>& ProductOf(int index) { return AllProducts()[size_t(index / kPerProduct)]; }
std::string AddressOf(int index) { return "127.0.12." + std::to_string(index + 1); }

benchsupport::ForkedSimulator gSimulator;

void RunSimulator(int portsOut, int commandsIn)
{
    benchsupport::RunStreamingDevices({DeviceCount(), AddressOf, [](int i) { return ProductOf(i).first; }, 0, 0},
                                      portsOut, commandsIn);
}

// Resident set of this process in MB.
double ResidentMb() { return benchsupport::ProcessMemoryMb("VmRSS:"); }

// The window with every simulated device, two of each product.
class Program : public benchsupport::WindowProgram {
public:
    bool AddOnline()
    {
        return WindowProgram::AddOnline(gSimulator, DeviceCount(), [](int i) {
            return Found{{127, 0, 12, i + 1}, ProductOf(i).second};
        });
    }

    // Shows every device's page in turn, as a user who looks at each tab once.
    void ViewEveryPage()
    {
        for (int devid : Devices().GetDeviceIds()) {
            Devices().GUI_SelectDevice(devid, false);
            benchsupport::RunEventLoop(50);
        }
    }
};

using benchsupport::RunEventLoop;

Program* gProgram = nullptr;
double gAnchorMb = 0;

void Report(benchmark::State& state, const char* what, double mb)
{
    state.counters["rss_MB"] = mb;
    state.counters["anchor_MB"] = gAnchorMb;
    std::printf("%s: %.1f MB (goal: under %.0f MB); anchor: the window without devices %.1f MB; ratio %.2f\n", what,
                mb, kGoalMb, gAnchorMb, gAnchorMb > 0 ? mb / gAnchorMb : 0);
}

void BM_ResidentWith52Devices(benchmark::State& state)
{
    if (!gProgram || !gProgram->Ready()) {
        state.SkipWithError("the main window did not finish loading");
        return;
    }
    double mb = 0;
    for (auto _ : state) {
        if (!gProgram->AddOnline()) {
            state.SkipWithError("not all devices came online");
            return;
        }
        RunEventLoop(kSettleMs);
        mb = ResidentMb();
    }
    Report(state, "resident with 52 devices", mb);
}
BENCHMARK(BM_ResidentWith52Devices)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ResidentAfterViewingEveryPage(benchmark::State& state)
{
    if (!gProgram || gProgram->Devices().GetCount() != DeviceCount()) {
        state.SkipWithError("the devices are not there");
        return;
    }
    double mb = 0;
    for (auto _ : state) {
        gProgram->ViewEveryPage();
        RunEventLoop(kSettleMs);
        mb = ResidentMb();
    }
    Report(state, "resident after viewing every page", mb);
}
BENCHMARK(BM_ResidentAfterViewingEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The anchor: the window, loaded and settled, before any device.
    return benchsupport::RunWindowBenchmarks(argc, argv, gSimulator, DeviceCount(), RunSimulator, gProgram, [] {
        RunEventLoop(kSettleMs);
        gAnchorMb = ResidentMb();
    });
}

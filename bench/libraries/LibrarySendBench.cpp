// Sending a 25-entry preset library (the device setting and 24 presets) to a simulated device in
// a child process, through the handler's transfer: the time is bound by the device's answers and
// the pauses a device needs between entries; the program's own share is its CPU time over the
// transfer's wall time. Goal: that share under 5 %. Anchor: the transfer's wall time.

#include "DeviceFakes.h"
#include "LibraryFixture.h"
#include "LibraryTestHandler.h"
#include "SimDeviceFixture.h"
#include "support/ForkedSimulator.h"

#include "model/CDispatchBase.h"
#include "sim/ControlObjects.h"
#include "sim/LibraryStores.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kPresets = 24;
constexpr double kGoalPercent = 5;
constexpr const char* kAddress = "127.0.19.90";

benchsupport::ForkedSimulator gSimulator;
double gWallSeconds = 0;
double gCpuSeconds = 0;

// The child's whole life: set up one device, send its port as a raw int, then serve until the
// command pipe ends. Each path leaves through _exit, which skips the exit handlers and static
// destructors copied from the parent.
void SimulatedDevice(int portsOut, int commandsIn)
{
    const model::ObjectList type = libfakes::LibraryTypeList(kPresets);
    fakes::ListObjectSource source(type);
    sim::Simulator simulator(source);
    std::string error;
    sim::SimDevice* device = simulator.AddDevice(kAddress, 0, libfakes::kLibraryType, error);
    if (!device)
        _exit(1);
    for (const model::ObjectO& object : type)
        if (object.id == device::DeviceObject::kNameId)
            device->Store().Put(sim::SimObject::Ints(object.id, object.sid, {0, 0, 0, 0}));
    sim::ControlObjects control(source.Keys());
    sim::LibraryStores stores(control, libfakes::LibraryKeys(type));
    device->SetBehaviour(&stores);
    simulator.Start();
    // The port goes out only after Start, so whoever reads it knows that the simulator has been
    // started.
    const int port = device->Port();
    if (write(portsOut, &port, sizeof port) != sizeof port)
        _exit(1);
    char command = 0;
    // Command bytes are read and dropped. The loop ends when read returns 0, once every copy of
    // the pipe's write end is closed, which the parent's death also brings about.
    while (read(commandsIn, &command, 1) == 1) {
    }
    simulator.Stop();
    _exit(0);
}

void BM_SendLibraryToDevice(benchmark::State& state)
{
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    hub.GetTypeLists().Add(libfakes::kLibraryType, libfakes::LibraryTypeList(kPresets));
    libfakes::FakeFiles files;
    libfakes::TempFolder temp;
    files.folder = temp.Path();
    device::DeviceInfo info;
    info.Type = libfakes::kLibraryType;
    info.DevName = libfakes::kLibraryDevName;
    // The hub's number for this device's own copy of the object list; files.handlers below must
    // use the same number as its key.
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(libfakes::LibraryTypeList(kPresets)));
    // The handler is given the addresses of hub and, below, files; both are declared before it and
    // so are destroyed after it.
    libfakes::LibraryTestHandler handler(info, &hub, app.Services(), kPresets);
    handler.SetFileServices(&files);
    files.handlers[info.devid] = &handler;
    handler.SetPhysical();
    handler.InitDevice();
    // A zero from Connect is not enough: one load must also be done before the library is
    // exported, and the wait for it has a limit.
    if (handler.Connect(kAddress, gSimulator.Port(0)) != 0 ||
        !app.gui.RunUntil([&] { return handler.LoadsDone() >= 1; }, 5000)) {
        state.SkipWithError("the device did not come online");
        return;
    }
    // The file to send is read from the device itself, before the timed loop, so its entries fit
    // the device's type.
    const std::string file = temp.Path() + "/library.cdlb";
    if (handler.ExportLibraryFile(file, false) != 0) {
        state.SkipWithError("the library could not be read");
        return;
    }
    for (auto _ : state) {
        // The CPU clock is read outside the two wall clock readings, so the share errs on the high
        // side. The simulator's CPU time is not in it, as that runs in another process.
        const double cpu = benchsupport::ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (handler.ImportLibraryFile(file, false) != 0)
            state.SkipWithError("the transfer failed");
        gWallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gCpuSeconds = benchsupport::ProcessCpuSeconds() - cpu;
    }
    state.counters["wall_s"] = gWallSeconds;
    state.counters["cpu_s"] = gCpuSeconds;
}
BENCHMARK(BM_SendLibraryToDevice)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int result = benchsupport::RunBenchmarks(argc, argv, gSimulator, 1, SimulatedDevice);
    // For example, 0.2 s of CPU over 8 s of wall time is 100 * 0.2 / 8 = 2.5 %; a skipped transfer
    // leaves the wall time at 0 and gives 0.
    const double share = gWallSeconds > 0 ? 100 * gCpuSeconds / gWallSeconds : 0;
    std::printf("\nGoal: sending a %d-entry library, the program's own share of the time under %.0f %%.\n",
                kPresets + 1, kGoalPercent);
    std::printf("Transfer (anchor): %.2f s wall; program CPU %.3f s; ratio (share) %.2f %%.\n", gWallSeconds,
                gCpuSeconds, share);
    return result;
}

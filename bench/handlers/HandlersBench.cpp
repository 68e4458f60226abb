// 100 handlers against 100 simulated devices: the time until all are online, and the CPU the
// program (without the simulator, which runs in a child process) spends per second while every
// device sends 10 value changes a second and the live-data timer ticks every 100 ms.

#include "DeviceFakes.h"
#include "ForkedSimulator.h"
#include "HandlerFleet.h"
#include "SimDeviceFixture.h"
#include "TestAmpHandler.h"
#include "model/CDispatchBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>

namespace {

constexpr int kDevices = 100;
constexpr int kChangesPerSecond = 10;
constexpr int kLiveTickMs = 100;
constexpr int kIoThreads = 4;

benchsupport::ForkedSimulator gSimulator;

std::string AddressOf(int index) { return "127.0.9." + std::to_string(index + 1); }

// The simulator process: reports its ports, streams when told, ends when the pipe closes.
void RunSimulator(int portsOut, int commandsIn)
{
    fakes::SimDevices sims;
    for (int i = 0; i < kDevices; ++i) {
        sim::SimDevice* device = sims.Add(AddressOf(i));
        const int port = device ? device->Port() : -1;
        [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
    }
    close(portsOut);
    sims.Start();
    char command = 0;
    while (read(commandsIn, &command, 1) == 1) {
        const int rate = command == 's' ? kChangesPerSecond : 0;
        for (int i = 0; i < kDevices; ++i)
            sims.Control(i).SetStream(rate, {model::Obj(26, 10).Key(), model::Obj(26, 20).Key(),
                                             model::Obj(26, 30).Key(), model::Obj(26, 40).Key()});
    }
    sims.simulator_.Stop();
}

struct Program : benchsupport::HandlerFleet {
    Program() : HandlerFleet(kIoThreads) {}

    // Adds and connects every handler; returns once all are online, or false.
    bool ConnectAll()
    {
        firstConnect = std::chrono::steady_clock::now();
        for (int i = 0; i < kDevices; ++i) {
            device::DeviceInfo info;
            info.Type = fakes::kTestType;
            info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
            auto handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
            handler->SetPhysical();
            handler->InitDevice();
            if (handler->Connect(AddressOf(i), gSimulator.Port(i)) != 0)
                return false;
            handlers.push_back(std::move(handler));
        }
        return RunUntilAll(
            [](const device::CDeviceHandler& handler) {
                return static_cast<const fakes::TestAmpHandler&>(handler).LoadsDone() >= 1;
            },
            30000);
    }
};

void BM_AllOnline(benchmark::State& state) { benchsupport::MeasureAllOnline<Program>(state); }
BENCHMARK(BM_AllOnline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StreamingCpu(benchmark::State& state)
{
    benchsupport::MeasureFleetStreaming<Program>(state, gSimulator, 50, kLiveTickMs);
}
BENCHMARK(BM_StreamingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv, gSimulator, kDevices, RunSimulator); }

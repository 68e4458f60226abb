// 100 handlers against 100 simulated devices: the time until all are online, and the CPU the
// program (without the simulator, which runs in a child process) spends per second while every
// device sends 10 value changes a second and the live-data timer ticks every 100 ms.

#include "DeviceFakes.h"
#include "SimDeviceFixture.h"
#include "TestAmpHandler.h"
#include "model/CDispatchBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kDevices = 100;
constexpr int kChangesPerSecond = 10;
constexpr int kLiveTickMs = 100;
constexpr int kIoThreads = 4;

struct Child {
    pid_t pid = -1;
    int commands = -1; // 's' starts streaming, closing it ends the child
    std::vector<int> ports;
};
Child gSimulator;

std::string AddressOf(int index) { return "127.0.9." + std::to_string(index + 1); }

// The simulator process: reports its ports, streams when told, ends when the pipe closes.
[[noreturn]] void RunSimulator(int portsOut, int commandsIn)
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
    _exit(0);
}

bool StartSimulator()
{
    int ports[2];
    int commands[2];
    if (pipe(ports) != 0 || pipe(commands) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ports[0]);
        close(commands[1]);
        RunSimulator(ports[1], commands[0]);
    }
    close(ports[1]);
    close(commands[0]);
    gSimulator.pid = pid;
    gSimulator.commands = commands[1];
    for (int i = 0; i < kDevices; ++i) {
        int port = -1;
        if (read(ports[0], &port, sizeof port) != sizeof port || port <= 0)
            return false;
        gSimulator.ports.push_back(port);
    }
    close(ports[0]);
    return true;
}

void StopSimulator()
{
    if (gSimulator.commands >= 0)
        close(gSimulator.commands);
    if (gSimulator.pid > 0)
        waitpid(gSimulator.pid, nullptr, 0);
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Program {
    fakes::FakeApp app{kIoThreads};
    model::CDispatchBase hub;
    std::vector<std::unique_ptr<fakes::TestAmpHandler>> handlers;

    // Adds and connects every handler; returns once all are online, or false.
    bool ConnectAll()
    {
        for (int i = 0; i < kDevices; ++i) {
            device::DeviceInfo info;
            info.Type = fakes::kTestType;
            info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
            auto handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
            handler->SetPhysical();
            handler->InitDevice();
            if (handler->Connect(AddressOf(i), gSimulator.ports[size_t(i)]) != 0)
                return false;
            handlers.push_back(std::move(handler));
        }
        return app.gui.RunUntil(
            [this] {
                for (const auto& handler : handlers)
                    if (handler->LoadsDone() < 1)
                        return false;
                return true;
            },
            30000);
    }
    void LiveTick()
    {
        for (const auto& handler : handlers)
            handler->PopulateLiveData();
    }
    ~Program()
    {
        for (auto& handler : handlers)
            handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
        app.gui.RunFor(200);
        handlers.clear();
    }
};

void BM_AllOnline(benchmark::State& state)
{
    for (auto _ : state) {
        Program program;
        const auto start = std::chrono::steady_clock::now();
        if (!program.ConnectAll()) {
            state.SkipWithError("not all devices came online");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_AllOnline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StreamingCpu(benchmark::State& state)
{
    Program program;
    if (!program.ConnectAll()) {
        state.SkipWithError("not all devices came online");
        return;
    }
    const char start = 's';
    [[maybe_unused]] auto written = write(gSimulator.commands, &start, 1);
    program.app.gui.RunFor(500);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int tick = 0; tick < 50; ++tick) {
            program.LiveTick();
            program.app.gui.RunFor(kLiveTickMs);
        }
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    const char stop = 'x';
    written = write(gSimulator.commands, &stop, 1);
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["cpu_ms_per_s"] = wall > 0 ? 1000.0 * cpu / wall : 0;
}
BENCHMARK(BM_StreamingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (!StartSimulator()) {
        std::fprintf(stderr, "cannot start the simulated devices\n");
        StopSimulator();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopSimulator();
    return 0;
}

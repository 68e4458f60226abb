// The devices of the running main window (offscreen, over a copy of the built program folder):
// adding 250 planned devices of every family with their device and monitor pages, tabs and
// tiles (goal: under 5 s); saving and loading a system of 250 devices through the window; and
// the window's own 100 ms live refresh with 250 online simulated devices, each changing 10
// values a second, as the program's CPU share over a window of seconds (goal: under 10 % of one
// core). The simulated devices run in a child process, so the CPU measured is the program's.
// Run from a build that has made the program folder (target program_data).

#include "ForkedSimulator.h"
#include "StreamingDevices.h"
#include "app/AppOptions.h"
#include "app/PasswordDlg2C.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "base/Log.h"
#include "comm/ComClass.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/NewBar_Group.h"
#include "guiobj/GuiKinds.h"
#include "shell/DeviceSystem.h"
#include "shell/LiveRefresh.h"
#include "shell/ManufacturerIdentity.h"

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDevices = 250;
constexpr int kChangesPerSecond = 10;
constexpr int kStreamedObjects = 4;
constexpr int kMeasureMs = 10000;

// One device type of every model family with its product in the program folder.
const std::pair<int, const char*> kFamilies[] = {
    {99, "NV-P24S"},  {102, "NV-Z6S"}, {106, "NV-J12"},  {107, "NV-K3-4S"}, {110, "NV-P12"},  {114, "NV-P24L"},
    {115, "WUX2448"}, {116, "RWB200"}, {120, "NV-P44"}, {124, "NV-K8S"},   {125, "VORQ8.4"}};

const std::pair<int, const char*>& FamilyOf(int index) { return kFamilies[size_t(index) % std::size(kFamilies)]; }

std::string AddressOf(int index) { return "127.0.11." + std::to_string(index + 1); }

benchsupport::ForkedSimulator gSimulator;

// The simulator process: reports its ports, streams when told, ends when the pipe closes.
void RunSimulator(int portsOut, int commandsIn)
{
    benchsupport::RunStreamingDevices(
        {kDevices, AddressOf, [](int i) { return FamilyOf(i).first; }, kChangesPerSecond, kStreamedObjects}, portsOut,
        commandsIn);
}

// The main window over a copy of the program folder, with its own user folder.
class Program {
public:
    Program()
    {
        std::filesystem::copy(SONVARD_BINARY_DIR "/data", (programDir_.path() + "/data").toStdString(),
                              std::filesystem::copy_options::recursive);
        identity_.ManufacturerId = 2;
        identity_.ManufacturerName = "Nordvik Audio Systems";
        identity_.FileKey = identity_.keys.GuiFilesKey(identity_.ManufacturerName);
        options_.loopbackOnly = true;
        options_.autoCloseMs = 0;
        app::ProgramPaths paths{(programDir_.path() + "/data").toStdString(), userDir_.path().toStdString(), "sonvard"};
        window_ = std::make_unique<app::Sonvard3>(
            app::Sonvard3::Environment{paths, identity_, login_, options_, prompter_});
        window_->Init();
        QSignalSpy loaded(window_.get(), &app::Sonvard3::LoadingFinished);
        window_->resize(1200, 800);
        window_->show();
        ready_ = loaded.wait(30000);
    }
    ~Program()
    {
        window_->ClearSystem();
        window_->EarlyClose();
    }

    bool Ready() const { return ready_; }
    app::Sonvard3& Window() { return *window_; }
    shell::DeviceSystem& Devices() { return window_->Devices(); }

    // 250 planned devices of every family by the menu road; false when one was refused.
    bool AddPlanned()
    {
        for (int i = 0; i < kDevices; ++i) {
            device::NewBar_Group entry;
            entry.Type = FamilyOf(i).first;
            entry.DevName = FamilyOf(i).second;
            Devices().AddDeviceByMenu(entry);
            if (entry.devid == -1)
                return false;
        }
        return true;
    }

    // The simulated devices by the network road: a probe's open link per device, taken over by
    // its handler; true once all are online and loaded.
    bool AddOnline()
    {
        std::vector<std::unique_ptr<comm::ComClass>> probes;
        for (int i = 0; i < kDevices; ++i) {
            probes.push_back(std::make_unique<comm::ComClass>(window_->GetHandlerHost().GetIOCPPool(),
                                                              window_->GetGuiExecutor()));
            if (probes.back()->Connect(0, AddressOf(i), gSimulator.Port(i)) != 0)
                return false;
        }
        if (!QTest::qWaitFor(
                [&] {
                    for (const auto& probe : probes)
                        if (probe->GetState() != comm::ComConnected)
                            return false;
                    return true;
                },
                30000))
            return false;
        for (int i = 0; i < kDevices; ++i) {
            device::DeviceInfo info;
            info.Con.Ethernet({127, 0, 11, i + 1});
            info.DevName = FamilyOf(i).second;
            info.Kennung = 1;
            Devices().AddPhysicalDevice(info, probes[size_t(i)].get());
        }
        if (Devices().GetCount() != kDevices)
            return false;
        const auto handlers = Handlers();
        if (!QTest::qWaitFor(
                [&] {
                    for (device::CDeviceHandler* handler : handlers)
                        if ((handler->GetStatus() & device::StatusOnline) == 0)
                            return false;
                    return true;
                },
                60000))
            return false;
        // The device answers in order: the marker answered after the load means it is loaded.
        auto loaded = std::make_shared<std::atomic<int>>(0);
        for (device::CDeviceHandler* handler : handlers)
            handler->WaitOnJobs(30000, [loaded](int result) { *loaded += result == 1; });
        return QTest::qWaitFor([loaded] { return loaded->load() == kDevices; }, 60000);
    }

    std::vector<device::CDeviceHandler*> Handlers()
    {
        std::vector<device::CDeviceHandler*> handlers;
        for (int devid : Devices().GetDeviceIds())
            handlers.push_back(Devices().FindDeviceHandler(devid));
        return handlers;
    }

private:
    QTemporaryDir programDir_;
    QTemporaryDir userDir_;
    shell::ManufacturerIdentity identity_;
    app::AppOptions options_;
    app::Prompter prompter_{true};
    app::PasswordDlg2C login_{{}, "", prompter_};
    std::unique_ptr<app::Sonvard3> window_;
    bool ready_ = false;
};

Program* gProgram = nullptr;

// The program's own event loop for ms (QTest::qWait polls and sleeps, which the program never
// does).
void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool CheckReady(benchmark::State& state)
{
    if (!gProgram || !gProgram->Ready()) {
        state.SkipWithError("the main window did not finish loading");
        return false;
    }
    return true;
}

void BM_AddDevices(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    for (auto _ : state) {
        if (!gProgram->AddPlanned()) {
            state.SkipWithError("a device was refused");
            return;
        }
        state.PauseTiming();
        gProgram->Window().ClearSystem();
        QTest::qWait(10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDevices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveSystem(benchmark::State& state)
{
    if (!CheckReady(state) || !gProgram->AddPlanned())
        return;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = gProgram->Window().SaveSystemFile();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    gProgram->Window().ClearSystem();
}
BENCHMARK(BM_SaveSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading into the emptied window: every device with its pages, then the groups.
void BM_LoadSystem(benchmark::State& state)
{
    if (!CheckReady(state) || !gProgram->AddPlanned())
        return;
    const std::string text = gProgram->Window().SaveSystemFile();
    for (auto _ : state) {
        state.PauseTiming();
        gProgram->Window().ClearSystem();
        QTest::qWait(10);
        state.ResumeTiming();
        const sysfile::SystemLoadReport report = gProgram->Window().LoadSystemText(text);
        if (report.devicesAdded != kDevices)
            state.SkipWithError("not every device was loaded");
    }
    gProgram->Window().ClearSystem();
}
BENCHMARK(BM_LoadSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's CPU share while the window's live refresh runs and every device streams.
void BM_LiveRefreshCpu(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    if (!gProgram->AddOnline()) {
        state.SkipWithError("not all devices came online");
        return;
    }
    const int countBefore = gProgram->Window().GetLiveRefresh().Counter();
    gSimulator.Send('s');
    QTest::qWait(1000);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuStart = benchsupport::ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        RunEventLoop(kMeasureMs);
        cpu += benchsupport::ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    gSimulator.Send('x');
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["refresh_on"] = gProgram->Window().GetLiveRefresh().IsOn() && countBefore > 0;
    gProgram->Devices().GUI_DeviceClose(5000);
}
BENCHMARK(BM_LiveRefreshCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // The child forks before any thread of the program exists.
    if (!gSimulator.Start(kDevices, RunSimulator)) {
        std::fprintf(stderr, "cannot start the simulated devices\n");
        gSimulator.Stop();
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    base::SetLogLevel(base::LogNone);
    guiobj::RegisterGuiKinds();
    int result = 0;
    {
        Program program;
        gProgram = &program;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gProgram = nullptr;
    }
    gSimulator.Stop();
    return result;
}

// The devices of the running main window (offscreen, over a copy of the built program folder):
// adding 250 planned devices of every family by the menu, one after another, each page shown as
// it comes (goal: under 5 s); saving, and loading a system of 250 devices placed in the rack
// through the window (goal: under 400 ms; anchor: a bare pugixml parse of the file); and
// the window's own 100 ms live refresh with 250 online simulated devices, each changing 10
// values a second, as the program's CPU share over 10 s (goal: under 5 % of one core; anchor:
// the same window and devices with no value changing, measured just before). A system of 250
// device tiles standing in the racks of a stage plan of 1000 designer elements: "Clear System"
// (goal: under 2 s) and loading it into the emptied window (goal: under 2 s), each against ten
// times the same for a tenth of that system, so the ratio is what the size costs beyond its
// share. The simulated devices run in a child process, so the CPU measured is the program's.
// Run from a build that has made the program folder (target program_data).

#include "ForkedSimulator.h"
#include "RatioReporter.h"
#include "StreamingDevices.h"
#include "ThreadCpu.h"
#include "WindowProgram.h"
#include "app/DesignerHost.h"
#include "app/Sonvard3.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "designer/BildCtrl.h"
#include "designer/DCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "device/NewBar_Group.h"
#include "shell/DeviceSystem.h"
#include "shell/LiveRefresh.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <pugixml.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr int kDevices = 250;
constexpr int kChangesPerSecond = 10;
constexpr int kStreamedObjects = 4;
constexpr int kMeasureMs = 10000;
constexpr int kBridgeDevices = 52;

// One device type of every model family with its product in the program folder.
const std::pair<int, const char*> kFamilies[] = {
    {104, "NV-P24S"},  {102, "NV-Z6S"}, {106, "NV-J12"},  {107, "NV-K3-4S"}, {110, "NV-P12"},  {114, "NV-P24L"},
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

// The size of a stage plan: racks of 8 units in rows of 25, 0.1 m apart, with texts and
// bitmaps below the rows.
struct StagePlan {
    int devices;
    int racks;
    int texts;
    int bitmaps;

    // The designer elements: tiles, racks, texts and bitmaps.
    int Elements() const { return devices + racks + texts + bitmaps; }
};
constexpr StagePlan kStagePlan{kDevices, 100, 800, 100};
constexpr StagePlan kTenthStagePlan{kDevices / 10, 10, 80, 10};

// The window with the planned devices of every family by the menu road.
class Program : public benchsupport::WindowProgram {
public:
    // One planned device of type by the menu; false when it was refused.
    bool AddOne(int type, const char* name)
    {
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = name;
        Devices().AddDeviceByMenu(entry);
        return entry.devid != -1;
    }

    // Planned devices of every family; false when one was refused.
    bool AddPlanned(int count = kDevices)
    {
        for (int i = 0; i < count; ++i) {
            if (!AddOne(FamilyOf(i).first, FamilyOf(i).second))
                return false;
        }
        return true;
    }

    // The planned devices stand in the rack, so that a saved system holds them.
    bool AddPlannedInRack()
    {
        if (!AddPlanned())
            return false;
        Window().Designer().Designer().hooks.WhenPopulate();
        return true;
    }

    // A stage plan: the planned devices of the layout standing in its racks, two or three to a
    // rack, with its texts and bitmaps around them; false when something was refused.
    bool AddStagePlan(const StagePlan& plan);

    // The simulated devices by the network road; true once all are online and loaded.
    bool AddOnline(int count = kDevices)
    {
        return WindowProgram::AddOnline(gSimulator, count, [](int i) {
            return Found{{127, 0, 11, i + 1}, FamilyOf(i).second};
        });
    }
};

bool Program::AddStagePlan(const StagePlan& plan)
{
    if (!AddPlanned(plan.devices))
        return false;
    designer::Sonvard3Test1& designer = Window().Designer().Designer();
    const designer::Sonvard3Test1::RefreshPause pause(designer);
    designer.hooks.WhenPopulate();
    const auto rackCorner = [](int i) { return QPointF(0.2 + (i % 25) * 0.6426, 0.3 + (i / 25) * 3.5); };
    for (int i = 0; i < plan.racks; ++i)
        designer.AddRackCtrl(rackCorner(i).x(), rackCorner(i).y(), 8);
    int placed = 0;
    for (const auto& tile : designer.Tiles()) {
        if (!tile || tile->GetDevice() == -1)
            continue;
        const QPointF corner = rackCorner(placed % plan.racks);
        tile->SetPos(float(corner.x() + 0.03), float(corner.y() + 0.03 + (placed / plan.racks) * 2 * 0.04445));
        ++placed;
    }
    const double below = 0.3 + (plan.racks + 24) / 25 * 3.5;
    for (int i = 0; i < plan.texts; ++i)
        designer.AddTextCtrl(0.2 + (i % 40) * 0.4, below + (i / 40) * 0.3);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < plan.bitmaps; ++i) {
        auto* bitmap = new designer::BildCtrl(picture);
        designer.AddElement(bitmap);
        bitmap->SetPos(float(0.2 + (i % 40) * 0.4), float(below + (plan.texts + 39) / 40 * 0.3 + (i / 40) * 0.6));
    }
    return placed == plan.devices && int(designer.Tiles().size()) == plan.Elements();
}

Program* gProgram = nullptr;

using benchsupport::RunEventLoop;

bool CheckReady(benchmark::State& state)
{
    if (!gProgram || !gProgram->Ready()) {
        state.SkipWithError("the main window did not finish loading");
        return false;
    }
    return true;
}

// Adding 250 planned devices by the menu, each page shown as it comes (goal: under 5 s). The
// anchor: 250 times the mean add of one device of each family to an empty window, so the ratio
// is what the devices already there cost each new one.
void BM_AddDevices(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    std::vector<double> adds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!gProgram->AddPlanned()) {
            state.SkipWithError("a device was refused");
            return;
        }
        adds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        gProgram->Window().ClearSystem();
        QTest::qWait(10);
        state.ResumeTiming();
    }
    std::sort(adds.begin(), adds.end());
    double alone = 0;
    for (const auto& [type, name] : kFamilies) {
        std::vector<double> once;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            gProgram->AddOne(type, name);
            once.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            gProgram->Window().ClearSystem();
            QTest::qWait(10);
        }
        std::sort(once.begin(), once.end());
        alone += once[1];
    }
    benchsupport::PrintFigure("adding 250 planned devices by the menu, each page shown", adds[adds.size() / 2] * 1e3,
                              "ms", "under 5000 ms", "250 adds of one device to an empty window",
                              alone / double(std::size(kFamilies)) * kDevices * 1e3);
}
BENCHMARK(BM_AddDevices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveSystem(benchmark::State& state)
{
    if (!CheckReady(state) || !gProgram->AddPlannedInRack())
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

// Seconds of the median of the runs of body.
double MedianSeconds(int runs, const std::function<void()>& body)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Loading into the emptied window: every device with its pages, then the groups (goal: under
// 400 ms). The anchor: a bare pugixml parse of the same text.
void BM_LoadSystem(benchmark::State& state)
{
    if (!CheckReady(state) || !gProgram->AddPlannedInRack())
        return;
    const std::string text = gProgram->Window().SaveSystemFile();
    std::vector<double> loads;
    for (auto _ : state) {
        state.PauseTiming();
        gProgram->Window().ClearSystem();
        QTest::qWait(10);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const sysfile::SystemLoadReport report = gProgram->Window().LoadSystemText(text);
        loads.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (report.devicesAdded != kDevices) {
            std::fprintf(stderr, "loaded %d of %d devices: %s\n", report.devicesAdded, kDevices, report.Message().c_str());
            state.SkipWithError("not every device was loaded");
            break;
        }
    }
    gProgram->Window().ClearSystem();
    if (loads.size() != size_t(state.iterations()))
        return;
    std::sort(loads.begin(), loads.end());
    const double parse = MedianSeconds(3, [&text] {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    });
    benchsupport::PrintFigure("load of a 250-device system through the window", loads[loads.size() / 2] * 1e3, "ms",
                              "under 400 ms", "a bare pugixml parse of the same file", parse * 1e3);
}
BENCHMARK(BM_LoadSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds until what a change left for the event loop is done too (deferred deletes, repaints).
double SecondsWithEvents(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "Clear System" of a stage plan through the menu command, and loading the plan's system into
// the emptied window; median seconds of each over runs.
struct ClearAndLoad {
    double clear = 0;
    double load = 0;
};

ClearAndLoad ClearAndLoadStagePlan(const StagePlan& plan, int runs)
{
    std::vector<double> clears, loads;
    for (int run = 0; run < runs; ++run) {
        if (!gProgram->AddStagePlan(plan))
            return {};
        const std::string text = gProgram->Window().SaveSystemFile();
        RunEventLoop(200); // as the window stands when the user chooses the command
        clears.push_back(SecondsWithEvents([] { gProgram->Window().ClearSystemCB(); }));
        if (!gProgram->Window().Designer().Designer().Tiles().empty() || gProgram->Devices().GetCount() != 0)
            return {};
        loads.push_back(SecondsWithEvents([&text] { gProgram->Window().LoadSystemText(text); }));
        if (int(gProgram->Window().Designer().Designer().Tiles().size()) != plan.Elements())
            return {};
        gProgram->Window().ClearSystem();
        QTest::qWait(10);
    }
    std::sort(clears.begin(), clears.end());
    std::sort(loads.begin(), loads.end());
    return {clears[clears.size() / 2], loads[loads.size() / 2]};
}

// "Clear System" of 250 device tiles standing in the racks of a stage plan of 1000 elements, and
// the load of the same system (goals: each under 2 s). The anchors: ten times the same for a
// tenth of the system.
void BM_ClearSystemStagePlan(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    ClearAndLoad full;
    for (auto _ : state) {
        full = ClearAndLoadStagePlan(kStagePlan, 1);
        if (full.clear == 0) {
            state.SkipWithError("the stage plan was refused or not cleared");
            return;
        }
    }
    state.counters["clear_s"] = full.clear;
    state.counters["load_s"] = full.load;
    const ClearAndLoad tenth = ClearAndLoadStagePlan(kTenthStagePlan, 5);
    benchsupport::PrintFigure("Clear System of 250 device tiles in a stage plan of 1000 elements", full.clear * 1e3,
                              "ms", "under 2000 ms", "ten times the clear of a tenth of it", tenth.clear * 10 * 1e3);
    benchsupport::PrintFigure("load of the same system into the emptied window", full.load * 1e3, "ms",
                              "under 2000 ms", "ten times the load of a tenth of it", tenth.load * 10 * 1e3);
}
BENCHMARK(BM_ClearSystemStagePlan)->Unit(benchmark::kMillisecond)->Iterations(1);

// The shares of one core, in %, that the program and its threads take while the event loop runs
// for ms: the GUI thread, the links' completion workers and their frame timer.
struct CpuShare {
    double program = 0;
    double gui = 0;
    double link = 0;
    double timer = 0;
};

CpuShare CpuPercentOver(int ms)
{
    const double cpuStart = benchsupport::ProcessCpuSeconds();
    const benchsupport::ThreadCpuSeconds threadsStart = benchsupport::ThreadCpuNow();
    const auto wallStart = std::chrono::steady_clock::now();
    RunEventLoop(ms);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!(wall > 0))
        return {};
    const benchsupport::ThreadCpuSeconds threads = benchsupport::ThreadCpuNow() - threadsStart;
    const auto percent = [wall](double seconds) { return 100.0 * seconds / wall; };
    return {percent(benchsupport::ProcessCpuSeconds() - cpuStart), percent(threads.caller), percent(threads.link),
            percent(threads.timer)};
}

// The counters of a share, named with prefix.
void CountShare(benchmark::State& state, const std::string& prefix, const CpuShare& share)
{
    state.counters[prefix + "cpu_percent"] = share.program;
    state.counters[prefix + "gui_cpu_percent"] = share.gui;
    state.counters[prefix + "link_cpu_percent"] = share.link;
    state.counters[prefix + "timer_cpu_percent"] = share.timer;
}

// The program's CPU share while the window's live refresh runs and every device streams; the
// anchor is the same window with the same devices online and no value changing. Each window
// spans ten seconds, so that it holds one of every device's slow status reads.
void BM_LiveRefreshCpu(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    if (!gProgram->AddOnline()) {
        state.SkipWithError("not all devices came online");
        return;
    }
    const int countBefore = gProgram->Window().GetLiveRefresh().Counter();
    RunEventLoop(1000);
    CpuShare idle;
    CpuShare streaming;
    for (auto _ : state) {
        idle = CpuPercentOver(kMeasureMs);
        gSimulator.Send('s');
        RunEventLoop(1000);
        streaming = CpuPercentOver(kMeasureMs);
        gSimulator.Send('x');
    }
    CountShare(state, "", streaming);
    CountShare(state, "idle_", idle);
    state.counters["refresh_on"] = gProgram->Window().GetLiveRefresh().IsOn() && countBefore > 0;
    gProgram->Devices().GUI_DeviceClose(5000);
    benchsupport::PrintFigure("live refresh of 250 devices streaming 10 values a second each, CPU", streaming.program,
                              "% of a core", "under 5 % of a core", "the same devices with no value changing",
                              idle.program);
}
BENCHMARK(BM_LiveRefreshCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

// The meter bridge open over the devices of a small system (52, the figure users report), none
// changing a value but for the levels their programmes play: every device's live blocks are read
// at every tick then. Anchor: the same devices with the bridge closed and one page shown.
void BM_MeterBridgeCpu(benchmark::State& state)
{
    if (!CheckReady(state))
        return;
    if (!gProgram->AddOnline(kBridgeDevices)) {
        state.SkipWithError("not all devices came online");
        return;
    }
    RunEventLoop(1000);
    CpuShare closed;
    CpuShare open;
    for (auto _ : state) {
        closed = CpuPercentOver(kMeasureMs);
        // The bridge runs modally: it is measured from within, then closed.
        QTimer::singleShot(0, [&open] {
            RunEventLoop(2000); // its monitor pages are built as it opens
            open = CpuPercentOver(kMeasureMs);
            if (auto* bridge = qApp->activeModalWidget())
                QMetaObject::invokeMethod(bridge, "reject", Qt::QueuedConnection);
        });
        gProgram->Window().ShowMeterBridge();
    }
    CountShare(state, "", open);
    CountShare(state, "closed_", closed);
    gProgram->Devices().GUI_DeviceClose(5000);
    benchsupport::PrintFigure("meter bridge open over 52 devices, CPU", open.program, "% of a core",
                              "under 5 % of a core", "the same devices with one page shown", closed.program);
}
BENCHMARK(BM_MeterBridgeCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunWindowBenchmarks(argc, argv, gSimulator, kDevices, RunSimulator, gProgram);
}

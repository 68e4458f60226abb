// Opening a system into the running main window once another one was there, with the allocator
// set as the program sets it (offscreen, over a copy of the built program folder), and what a
// layout of photos leaves resident once cleared.
// - A system of 250 planned devices of every family in the rack, opened after "Clear System" (the
//   window left idle a second between, as the user picks the file) and opened over the same system
//   (the quiet clearing of a load, then the load): the time to open, the minor page faults and the
//   system CPU it took. Anchor: the same open right after the process gave every free page back to
//   the system, so that the ratio tells how much of the pages the last system freed the open found
//   again (1: none, as on a fresh heap).
// - A layout of 40 progressive CMYK photos of 4000 x 3000 at 1 m, opened as a system file until
//   every picture shows, then "Clear System": the memory resident a minute later. Anchor: the
//   memory resident before it opened (what the process had freed given back first).
// Run from a build that has made the program folder (target program_data); each benchmark alone
// (--benchmark_filter) gives the figures of a process that did nothing else.

#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "WindowProgram.h"
#include "app/DesignerHost.h"
#include "app/Sonvard3.h"
#include "designer/BildCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "platform/FreeMemory.h"
#include "rack/ElementXml.h"
#include "shell/DeviceSystem.h"
#include "support/TestJpeg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kDevices = 250;
constexpr int kPhotos = 40;
// The window stands idle this long after "Clear System", as while the user picks a file.
constexpr int kIdleAfterClearMs = 1000;
// How long after "Clear System" the memory is looked at.
constexpr int kAfterClearMs = 60000;

// What the process has used so far, as the kernel counts it.
struct Usage {
    double seconds = 0;   // on the steady clock
    double systemCpu = 0; // seconds, every thread's
    double userCpu = 0;
    long minorFaults = 0;

    static Usage Now()
    {
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                seconds(usage.ru_stime), seconds(usage.ru_utime), usage.ru_minflt};
    }
    Usage operator-(const Usage& before) const
    {
        return {seconds - before.seconds, systemCpu - before.systemCpu, userCpu - before.userCpu,
                minorFaults - before.minorFaults};
    }
};

class Program : public benchsupport::WindowProgram {
public:
    designer::Sonvard3Test1& Designer() { return Window().Designer().Designer(); }

    // The planned devices of every family by the menu road, standing in the rack; false when one
    // was refused.
    bool AddPlannedInRack()
    {
        if (!AddPlanned(kDevices))
            return false;
        Designer().hooks.WhenPopulate();
        return true;
    }

    // Loads text as the window opens a system file, with what the load left for the event loop
    // (deferred deletes, repaints); true when every device of it came in.
    bool Open(const std::string& text, int devices)
    {
        const sysfile::SystemLoadReport report = Window().LoadSystemText(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return report.devicesAdded == devices;
    }

    // "Clear System" by its menu command, then the window idle for ms.
    void ClearSystemAndIdle(int ms)
    {
        Window().ClearSystemCB();
        benchsupport::RunEventLoop(ms);
    }

    // Whether every bitmap of the sheet shows its picture, count of them.
    bool AllPicturesShown(int count)
    {
        int shown = 0;
        for (const auto& tile : Designer().Tiles())
            if (const auto* bitmap = dynamic_cast<const designer::BildCtrl*>(tile.data()))
                shown += !bitmap->Image().isNull() && !bitmap->IsReadingPicture();
        return shown == count;
    }
};

Program* gProgram = nullptr;

// The text of the 250-device system, saved from the window, which is left empty.
const std::string& DevicesSystem()
{
    static const std::string text = [] {
        if (!gProgram->AddPlannedInRack())
            return std::string();
        std::string saved = gProgram->Window().SaveSystemFile();
        gProgram->Window().ClearSystem();
        return saved;
    }();
    return text;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each figure of the runs.
Usage Median(const std::vector<Usage>& runs)
{
    const auto median = [&runs](double (*field)(const Usage&)) {
        std::vector<double> values;
        for (const Usage& run : runs)
            values.push_back(field(run));
        return Median(values);
    };
    return {median([](const Usage& u) { return u.seconds; }), median([](const Usage& u) { return u.systemCpu; }),
            median([](const Usage& u) { return u.userCpu; }),
            long(median([](const Usage& u) { return double(u.minorFaults); }))};
}

void Count(benchmark::State& state, const Usage& open)
{
    state.counters["open_s"] = open.seconds;
    state.counters["system_cpu_s"] = open.systemCpu;
    state.counters["user_cpu_s"] = open.userCpu;
    state.counters["minor_faults"] = double(open.minorFaults);
}

// Opens the 250-device system in every iteration after prepare (not measured), which leaves the
// window as the open finds it; the median figures of the opens, measured by opened.
void OpenDevicesSystem(benchmark::State& state, const std::function<void()>& prepare,
                       const std::function<bool()>& open)
{
    if (!gProgram->Ready() || DevicesSystem().empty()) {
        state.SkipWithError("the window did not load or refused a device");
        return;
    }
    std::vector<Usage> opens;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const Usage start = Usage::Now();
        if (!open()) {
            state.SkipWithError("not every device came in");
            return;
        }
        opens.push_back(Usage::Now() - start);
    }
    Count(state, Median(opens));
    gProgram->Window().ClearSystem();
}

bool OpenDevices() { return gProgram->Open(DevicesSystem(), kDevices); }

// Open after "Clear System" of the same system, the window idle between.
void BM_OpenAfterClearSystem(benchmark::State& state)
{
    OpenDevicesSystem(
        state,
        [] {
            if (gProgram->Devices().GetCount() == 0)
                OpenDevices();
            gProgram->ClearSystemAndIdle(kIdleAfterClearMs);
        },
        OpenDevices);
}
BENCHMARK(BM_OpenAfterClearSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

// Open over the same system: the load's quiet clearing is part of it.
void BM_OpenOverAnotherSystem(benchmark::State& state)
{
    OpenDevicesSystem(
        state,
        [] {
            if (gProgram->Devices().GetCount() == 0)
                OpenDevices();
            benchsupport::RunEventLoop(kIdleAfterClearMs);
        },
        [] {
            gProgram->Window().ClearSystem();
            return OpenDevices();
        });
}
BENCHMARK(BM_OpenOverAnotherSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

// The anchor: the open after "Clear System" with every free page given back before it.
void BM_OpenIntoAHeapGivenBack(benchmark::State& state)
{
    OpenDevicesSystem(
        state,
        [] {
            if (gProgram->Devices().GetCount() == 0)
                OpenDevices();
            gProgram->ClearSystemAndIdle(kIdleAfterClearMs);
            platform::ReleaseFreedMemory();
        },
        OpenDevices);
}
BENCHMARK(BM_OpenIntoAHeapGivenBack)->Unit(benchmark::kMillisecond)->Iterations(5);

// A system file of no device whose layout holds the photos, each 1 m wide, eight to a row.
std::string PhotosSystem()
{
    const std::string photo = test_jpeg::WriteCmyk(4000, 3000, {0, 200, 200, 50}, {200, 0, 150, 50}, true);
    std::string digits;
    rack::AppendHex(digits, photo);
    std::string text = gProgram->Window().SaveSystemFile();
    text.erase(text.find("<GUI-Objects"));
    text += "<GUI-Objects>";
    for (int i = 0; i < kPhotos; ++i)
        text += "<BitmapCtrl><Name>photo " + std::to_string(i) + "</Name><Bild>" + digits +
                "</Bild><ScreenSizeV cx=\"1\" cy=\"1\"/><PosV x=\"" + std::to_string(i % 8 * 1.1) + "\" y=\"" +
                std::to_string(i / 8 * 1.1) + "\"/></BitmapCtrl>";
    return text + "</GUI-Objects>";
}

void BM_PhotoLayoutAMinuteAfterClearSystem(benchmark::State& state)
{
    if (!gProgram->Ready()) {
        state.SkipWithError("the window did not load");
        return;
    }
    double before = 0;
    double after = 0;
    double cpu = 0;
    for (auto _ : state) {
        std::string text = PhotosSystem();
        // What the window's loading and the text's making freed is not counted as the layout's.
        platform::ReleaseFreedMemory();
        before = benchsupport::ProcessMemoryMb("VmRSS:");
        const Usage start = Usage::Now();
        gProgram->Open(text, 0);
        text = {};
        if (!QTest::qWaitFor([] { return gProgram->AllPicturesShown(kPhotos); }, 600000)) {
            state.SkipWithError("the photos did not come in");
            return;
        }
        const Usage in = Usage::Now() - start;
        cpu = in.systemCpu + in.userCpu;
        gProgram->ClearSystemAndIdle(kAfterClearMs);
        after = benchsupport::ProcessMemoryMb("VmRSS:");
    }
    state.counters["cpu_to_open_s"] = cpu;
    state.counters["resident_before_MB"] = before;
    state.counters["resident_a_minute_after_clear_MB"] = after;
}
BENCHMARK(BM_PhotoLayoutAMinuteAfterClearSystem)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintOpen(const benchsupport::RatioReporter& reporter, const char* what, const std::string& name)
{
    const char* anchor = "BM_OpenIntoAHeapGivenBack";
    const std::string anchorWhat = "the same open into a heap given back";
    const std::string goal = "under the anchor: the pages the last system freed are found again";
    benchsupport::PrintFigure(std::string(what) + ", time", reporter.Counter(name, "open_s"), "s", goal, anchorWhat,
                              reporter.Counter(anchor, "open_s"));
    benchsupport::PrintFigure(std::string(what) + ", minor page faults", reporter.Counter(name, "minor_faults"), "",
                              goal, anchorWhat, reporter.Counter(anchor, "minor_faults"));
    benchsupport::PrintFigure(std::string(what) + ", system CPU", reporter.Counter(name, "system_cpu_s"), "s", goal,
                              anchorWhat, reporter.Counter(anchor, "system_cpu_s"));
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does, before any thread is made.
    platform::ReuseFreedBlocksAcrossThreads();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchsupport::PrepareWindowApplication();
    Program running;
    gProgram = &running;
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        PrintOpen(reporter, "open of 250 devices after Clear System", "BM_OpenAfterClearSystem");
        PrintOpen(reporter, "open of 250 devices over the same system", "BM_OpenOverAnotherSystem");
        const char* photos = "BM_PhotoLayoutAMinuteAfterClearSystem";
        benchsupport::PrintFigure("layout of 40 photos, resident a minute after Clear System",
                                  reporter.Counter(photos, "resident_a_minute_after_clear_MB"), "MB",
                                  "near the anchor", "resident before it opened",
                                  reporter.Counter(photos, "resident_before_MB"));
        if (reporter.Counter(photos, "cpu_to_open_s") > 0)
            std::printf("layout of 40 photos: %.2f s of CPU until every photo shows\n",
                        reporter.Counter(photos, "cpu_to_open_s"));
    });
}

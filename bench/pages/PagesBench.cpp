// Cost of device pages: reading a GUI description file of 1000 controls into template pages,
// copying a 300-control template and binding it to a device, and delivering values that worker
// threads publish into a bound page. The pages use the label kind of the framework's tests.
// gui_core_pct is the share of one core that the GUI thread spends on 10,000 values a second.
#include "guiobj/GuiTestKinds.h" // the test kinds

#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kType = 100;
constexpr int kParameters = 400;
constexpr int kValuesPerSecond = 10000;
constexpr int kTicksPerSecond = 10;

std::unique_ptr<model::ObjectList> MakeTypeList()
{
    auto list = std::make_unique<model::ObjectList>();
    for (int i = 0; i < kParameters; ++i) {
        auto object = std::make_unique<model::ObjectT<int>>(static_cast<uint16_t>(1 + i), 0);
        object->dtype = i % 2 ? model::DtypeGain : model::DtypePlain;
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        object->data.assign(1, 0);
        list->Add(std::move(object));
    }
    return list;
}

// One page of `controls` labels in groups of ten.
std::string PageFile(int controls)
{
    std::string body;
    for (int group = 0; group * 10 < controls; ++group) {
        body += "<control name=\"g\" id=\"1\" type=\"GROUP\"><left a=\"" + std::to_string(group * 20)
                + "\" size=\"200\"/><top a=\"0\" size=\"300\"/>";
        for (int i = group * 10; i < std::min(controls, group * 10 + 10); ++i)
            body += "<control name=\"v\" id=\"" + std::to_string(1 + i % kParameters)
                    + "\" type=\"LABEL\"><left a=\"0\" size=\"20\"/><top a=\"" + std::to_string(i % 10 * 20)
                    + "\" size=\"18\"/><param><SetMax>10</SetMax><SetMin>-10</SetMin></param></control>";
        body += "</control>";
    }
    return "<root><guilist><head><deviceinfo><type>" + std::to_string(kType)
           + "</type><name>bench</name><guityp>DEVGUI</guityp><usermode>user</usermode></deviceinfo></head><body>"
           + body + "</body></guilist></root>";
}

struct Setup {
    model::CDispatchBase hub;
    guiobj::DeviceControlMap templates{&hub};
    int device = 0;

    explicit Setup(int controls)
    {
        guitest::RegisterTestKinds();
        hub.GetTypeLists().Add(kType, MakeTypeList());
        device = hub.AddObjectList(std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kType)));
        if (templates.ParseXML(PageFile(controls), 1, 0, "") != 0)
            std::abort();
    }

    std::unique_ptr<guiobj::CFactory> BoundPage()
    {
        auto page = std::make_unique<guiobj::CFactory>();
        page->CopyObjects(templates.GetPage(0)).SetDevice(device);
        return page;
    }
};

void BM_ReadFile1000Controls(benchmark::State& state)
{
    Setup setup(10);
    const std::string file = PageFile(1000);
    for (auto _ : state) {
        guiobj::DeviceControlMap pages(&setup.hub);
        benchmark::DoNotOptimize(pages.ParseXML(file, 1, 0, ""));
    }
}
BENCHMARK(BM_ReadFile1000Controls)->Unit(benchmark::kMillisecond);

void BM_CloneAndBind300Controls(benchmark::State& state)
{
    Setup setup(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.BoundPage());
}
BENCHMARK(BM_CloneAndBind300Controls)->Unit(benchmark::kMillisecond);

// One iteration is one 100 ms tick: a worker publishes its thousand values, then the GUI
// thread takes what waits. Only the GUI thread's part is timed.
void BM_WorkerDeliveriesIntoABoundPage(benchmark::State& state)
{
    Setup setup(300);
    auto page = setup.BoundPage();
    page->resize(800, 600);
    page->show();
    QCoreApplication::processEvents();
    constexpr int kPerTick = kValuesPerSecond / kTicksPerSecond;
    int round = 0;
    for (auto _ : state) {
        ++round;
        std::thread([&setup, round] {
            for (int i = 0; i < kPerTick; ++i)
                setup.hub.PublishValue<int>(setup.device, model::Obj(static_cast<uint16_t>(1 + i % 300), 0),
                                            {round + i}, 0, nullptr);
        }).join();
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["gui_core_pct"] = benchmark::Counter(
        1.0 / (kTicksPerSecond * 100.0), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorkerDeliveriesIntoABoundPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

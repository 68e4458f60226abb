// Cost of a live device page: 64 meters, 32 image sliders and 32 edit fields bound to one
// device, every value changing 10 times a second. One iteration is one tick: the device's
// handler publishes a new value to each of the 128 parameters on the GUI thread, then the
// page repaints. gui_core_pct is the share of one core the GUI thread spends at 10 ticks a second.
#include "guiobj/EditKind.h"
#include "guiobj/MeterKinds.h"
#include "guiobj/SliderKinds.h"
#include "model/CDispatchBase.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kMeters = 64;
constexpr int kSliders = 32;
constexpr int kEdits = 32;
constexpr int kParameters = kMeters + kSliders + kEdits;
constexpr int kTicksPerSecond = 10;

std::unique_ptr<model::ObjectList> MakeDeviceList()
{
    auto list = std::make_unique<model::ObjectList>();
    for (int i = 0; i < kParameters; ++i) {
        auto object = std::make_unique<model::ObjectT<int>>(static_cast<uint16_t>(1 + i), 0);
        object->dtype = model::DtypeGain;
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        object->min = -600;
        object->max = 100;
        object->data.assign(1, 0);
        list->Add(std::move(object));
    }
    return list;
}

template <typename K>
void Place(std::vector<std::unique_ptr<guiobj::CBase>>& objects, QWidget& page, model::CDispatchBase& hub,
           int device, int id, QRect where)
{
    auto object = std::make_unique<K>();
    guiobj::CInit init;
    init.id = static_cast<uint16_t>(id);
    init.name = "v";
    init.params = {{"SetIncDec", "0.5"}};
    object->SetDispatcher(&hub);
    object->Init(device, init);
    object->SubscribeAll();
    object->setParent(&page);
    object->setGeometry(where);
    objects.push_back(std::move(object));
}

void BM_LivePageTick(benchmark::State& state)
{
    using Gain = spec_dataobj::gain;
    model::CDispatchBase hub;
    const int device = hub.AddObjectList(MakeDeviceList());
    QWidget page;
    page.resize(1280, 400);
    std::vector<std::unique_ptr<guiobj::CBase>> objects;
    int id = 1;
    for (int i = 0; i < kMeters; ++i)
        Place<guiobj::CMeterObj<Gain, int>>(objects, page, hub, device, id++, QRect(i * 20, 0, 16, 200));
    for (int i = 0; i < kSliders; ++i)
        Place<guiobj::CSlider2Obj<Gain, int>>(objects, page, hub, device, id++, QRect(i * 40, 210, 30, 150));
    for (int i = 0; i < kEdits; ++i)
        Place<guiobj::CEditObj<Gain, int>>(objects, page, hub, device, id++, QRect(i * 40, 370, 38, 24));
    page.show();
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int p = 1; p <= kParameters; ++p)
            hub.PublishValue<int>(device, model::Obj(static_cast<uint16_t>(p), 0), {-(tick * 7 + p) % 600}, 0,
                                  nullptr);
        page.repaint();
    }
    state.counters["values_per_tick"] = kParameters;
    // seconds per tick x ticks per second x 100 %
    constexpr double kPercentOfSecond = 100.0;
    state.counters["gui_core_pct"] = benchmark::Counter(
        1.0 / (kTicksPerSecond * kPercentOfSecond),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (auto& object : objects)
        object->GetWidget().setParent(nullptr);
}
BENCHMARK(BM_LivePageTick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

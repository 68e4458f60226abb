// Rendering costs of the response diagrams and the beam coverage map: a full repaint of a
// 30-band equaliser view (goal: under one frame, 16 ms; anchor: the empty view), one drag step of
// one band with recompute and repaint (goal: 16 ms; anchor: the full repaint), the coverage map
// of two 64-element beams (goal: under 100 ms, the shortest time between two recomputes;
// anchor: the same rows on one thread); for the equaliser object bound to a device: a 30-band
// device load, 120 values and 2048 points per band (goal: under 5 ms; anchor: the 30 responses
// and their sum computed alone), and one drag step from the mouse to the write leaving for the
// device (goal: 16 ms; anchor: the widget's own drag step).

#include "guiobj/IIRDiagramObj.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "widgets/CBeamCtrl.h"
#include "maths/FilterResponse.h"
#include "widgets/IIRDiagram.h"
#include "RatioReporter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using widgets::IIRDiagram;

std::unique_ptr<IIRDiagram> ThirtyBandDiagram()
{
    auto d = std::make_unique<IIRDiagram>(256);
    d->resize(800, 400);
    d->SetXLog(true);
    d->liveupdate = true;
    d->AddFilter(IIRDiagram::STAGE_SUMMATION, 1000, 0, 10, Qt::black, Qt::black, true, -1, true);
    for (int i = 0; i < 30; ++i) {
        d->AddFilter(maths::IIR_PEAKEQ, 30 * std::pow(1.25f, static_cast<float>(i)), (i % 5) - 2.0f, 2,
                     widgets::HsvToRgb(i * 12.0f, 1, 0.8f), widgets::HsvToRgb(i * 12.0f, 0.5f, 1), true, -1, true);
    }
    d->show();
    return d;
}

void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void BM_IirFullRepaint(benchmark::State& state)
{
    auto d = ThirtyBandDiagram();
    QImage target(d->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        d->Invalidate();
        d->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_IirFullRepaint)->Unit(benchmark::kMillisecond);

void BM_EmptyDiagramRepaint(benchmark::State& state)
{
    IIRDiagram d(256);
    d.resize(800, 400);
    d.SetXLog(true);
    d.show();
    QImage target(d.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        d.Invalidate();
        d.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_EmptyDiagramRepaint)->Unit(benchmark::kMillisecond);

void BM_IirDragStep(benchmark::State& state)
{
    auto d = ThirtyBandDiagram();
    QImage target(d->size(), QImage::Format_RGB32);
    const int band = d->GraphIdAt(d->GraphCount() - 2); // the last band added
    const QPoint handle(d->XToPixel(d->GetFreq(band)), d->YToPixel(d->GetGain(band)));
    SendMouse(*d, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = handle + QPoint(step % 2 ? 6 : -6, step % 2 ? -4 : 4);
        ++step;
        SendMouse(*d, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        d->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    SendMouse(*d, QEvent::MouseButtonRelease, handle, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_IirDragStep)->Unit(benchmark::kMillisecond);

// Two 64-element arrays, the second turned down.
void SetUpTwoBeams(widgets::CBeamCtrl& beam)
{
    for (int b = 0; b < 2; ++b) {
        beam.SetPosY(b, 2.0f);
        beam.SetArrayLength(b, 6.4f);
        beam.SetElementCount(b, 64);
        beam.SetOpeningAngle(b, 10);
    }
    beam.SetOrientation(1, -15);
}

void BM_BeamMap(benchmark::State& state)
{
    widgets::CBeamCtrl beam;
    SetUpTwoBeams(beam);
    for (auto _ : state) {
        beam.Render(600, 300);
        benchmark::DoNotOptimize(beam.GetImage().constBits());
    }
}
BENCHMARK(BM_BeamMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the rows of the same map computed on one thread.
void BM_BeamMapRowsOnOneThread(benchmark::State& state)
{
    widgets::CBeamCtrl beam;
    SetUpTwoBeams(beam);
    beam.Render(600, 300); // lays the beams out
    std::vector<std::uint32_t> row(600);
    for (auto _ : state)
        for (int y = 0; y < 300; ++y) {
            beam.Field().RenderRow(y, 600, row.data());
            benchmark::DoNotOptimize(row.data());
        }
}
BENCHMARK(BM_BeamMapRowsOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// A device with a 30-band equaliser block (id 80) and an equaliser object bound to it.
class BoundEqualiser {
public:
    static constexpr uint16_t kEq = 80;
    static constexpr int kBands = 30;

    BoundEqualiser()
    {
        auto list = std::make_unique<model::ObjectList>();
        AddInt(*list, 0, 0, 1, 0);
        for (int b = 0; b < kBands; ++b) {
            const int key = 4 * b + 10;
            AddInt(*list, key, 0, 20, maths::IIR_PEAKEQ);
            AddInt(*list, key + 1, 20, 20000, BandFrequency(b));
            AddInt(*list, key + 2, -150, 150, 0);
            AddInt(*list, key + 3, 100, 20000, 1000);
        }
        device = hub.AddObjectList(std::move(list));
        guiobj::CInit init;
        init.id = kEq;
        init.vpos = 0x40000000u | 300;
        for (int b = 0; b < kBands; ++b)
            init.params.emplace_back("Band", std::to_string(b));
        eq.SetDispatcher(&hub);
        eq.Init(device, init);
        eq.SubscribeAll();
        eq.resize(800, 400);
        eq.show();
    }

    // The 120 values of a device load, each band somewhat different in every round.
    void Load(int round)
    {
        for (int b = 0; b < kBands; ++b) {
            const int key = 4 * b + 10;
            const int shift = (round + b) % 7;
            Publish(key, (b + round) % 2 ? maths::IIR_PEAKEQ : maths::IIR_HISHELV); // every type changes
            Publish(key + 1, BandFrequency(b) + shift);
            Publish(key + 2, -60 + 20 * shift);
            Publish(key + 3, 700 + 100 * shift);
        }
    }

    void Publish(int sid, int value)
    {
        hub.PublishValue<int>(device, model::Obj(kEq, static_cast<uint16_t>(sid)), {value}, 0, nullptr);
    }

    model::CDispatchBase hub;
    int device = 0;
    guiobj::CIIRDiagramObj eq;

private:
    // Bands spread evenly over the log frequency axis, so that each handle can be picked.
    static int BandFrequency(int band) { return static_cast<int>(30 * std::pow(1.25, band)); }

    static void AddInt(model::ObjectList& list, int sid, int min, int max, int value)
    {
        auto object = std::make_unique<model::ObjectT<int>>(kEq, static_cast<uint16_t>(sid));
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        object->min = min;
        object->max = max;
        object->data = {value};
        list.Add(std::move(object));
    }
};

// Counts what reaches the device side, as the device's handler subscribes.
class DeviceSide final : public model::CDispatchObject0, public model::CDispatchObject<int> {
public:
    DeviceSide() : model::CDispatchObject<int>(this) {}
    ~DeviceSide() override { StopDispatch(); }
    void OnDispatch(int, model::ObjectO*, int) override { ++writes; }
    long writes = 0;
};

void BM_IirObjectDeviceLoad(benchmark::State& state)
{
    BoundEqualiser bound;
    int round = 0;
    for (auto _ : state) {
        bound.Load(++round);
        bound.eq.FlushPending(); // what the next event-loop turn does: the coalesced recompute
    }
    state.SetItemsProcessed(state.iterations() * 4 * BoundEqualiser::kBands);
}
BENCHMARK(BM_IirObjectDeviceLoad)->Unit(benchmark::kMillisecond);

// Anchor: the responses of the same 30 bands on the object's 2048-point grid, and their sum,
// computed alone.
void BM_IirResponsesAlone(benchmark::State& state)
{
    const std::vector<float> grid = maths::ResponseGrid(10, 160000, 2048, true);
    maths::DiagramValues sum(grid.begin(), grid.end());
    std::vector<maths::DiagramValues> bands(BoundEqualiser::kBands, sum);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (auto& point : sum)
            point.y = 0;
        for (int b = 0; b < BoundEqualiser::kBands; ++b) {
            const int shift = (round + b) % 7;
            for (auto& point : bands[size_t(b)])
                point.y = 0;
            maths::IirBand((b + round) % 2 ? maths::IIR_PEAKEQ : maths::IIR_HISHELV,
                           static_cast<float>(30 * std::pow(1.25, b) + shift), (-60 + 20 * shift) / 10.0f,
                           (700 + 100 * shift) / 1000.0f)
                .AddTo(bands[size_t(b)]);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i].y += bands[size_t(b)][i].y;
        }
        benchmark::DoNotOptimize(sum.data());
    }
}
BENCHMARK(BM_IirResponsesAlone)->Unit(benchmark::kMillisecond);

void BM_IirObjectDragStep(benchmark::State& state)
{
    BoundEqualiser bound;
    DeviceSide device;
    const int key = 4 * 15 + 10; // a band in the middle
    for (int field = 1; field <= 2; ++field)
        bound.hub.Subscribe(bound.device, model::Obj(BoundEqualiser::kEq, static_cast<uint16_t>(key + field)), &device);
    auto& eq = bound.eq;
    const QPoint handle(eq.XToPixel(eq.GetFreq(key)), eq.YToPixel(eq.GetGain(key)));
    SendMouse(eq, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = handle + QPoint(step % 2 ? 6 : -6, step % 2 ? -4 : 4);
        ++step;
        SendMouse(eq, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    SendMouse(eq, QEvent::MouseButtonRelease, handle, Qt::LeftButton, Qt::NoButton);
    if (device.writes < state.iterations())
        state.SkipWithError("a drag step did not reach the device");
}
BENCHMARK(BM_IirObjectDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("30-band equaliser, full repaint", "BM_IirFullRepaint", "BM_EmptyDiagramRepaint", 16, "ms");
    reporter.PrintAgainst("drag step of one band, recompute and repaint", "BM_IirDragStep", "BM_IirFullRepaint", 16,
                          "ms");
    reporter.PrintAgainst("beam coverage map, 600 x 300, two beams of 64", "BM_BeamMap", "BM_BeamMapRowsOnOneThread",
                          100, "ms");
    reporter.PrintAgainst("30-band device refresh, 2048 points", "BM_IirObjectDeviceLoad", "BM_IirResponsesAlone", 5,
                          "ms");
    reporter.PrintAgainst("drag step from the mouse to the device write", "BM_IirObjectDragStep", "BM_IirDragStep", 16,
                          "ms");
    benchmark::Shutdown();
    return 0;
}

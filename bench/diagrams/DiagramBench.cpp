// Rendering costs of the response diagrams and the beam coverage map: a full repaint of a
// 30-band equaliser view, one drag step of one band (recompute and repaint) and the coverage
// map of two 64-element beams.

#include "widgets/CBeamCtrl.h"
#include "maths/FilterResponse.h"
#include "widgets/IIRDiagram.h"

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

void BM_BeamMap(benchmark::State& state)
{
    widgets::CBeamCtrl beam;
    for (int b = 0; b < 2; ++b) {
        beam.SetPosY(b, 2.0f);
        beam.SetArrayLength(b, 6.4f);
        beam.SetElementCount(b, 64);
        beam.SetOpeningAngle(b, 10);
    }
    beam.SetOrientation(1, -15);
    for (auto _ : state) {
        beam.Render(600, 300);
        benchmark::DoNotOptimize(beam.GetImage().constBits());
    }
}
BENCHMARK(BM_BeamMap)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The designer's 3D view of 50 racks with their devices, drawn with Mesa's software renderer on
// an X server (run under xvfb-run): one frame (goal: under 33 ms), against the room alone drawn
// in the same run.

#include "base/Log.h"
#include "designer/C3DView.h"
#include "designer/Sonvard3Test1.h"
#include "RatioReporter.h"

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Fills a designer window with racks and devices, or leaves it empty, opens its 3D view and times
// grabbing frames from it. Both benchmarks share MakeView and Frames, so the contents of the room
// are the only difference between the two figures that main compares.
constexpr int kRacks = 50;

std::unique_ptr<designer::Sonvard3Test1> MakeView(bool filled)
{
    auto window = std::make_unique<designer::Sonvard3Test1>(nullptr);
    window->resize(1280, 900);
    window->DockInit();
    window->show();
    QApplication::processEvents();
    if (filled) {
        QImage picture(240, 44, QImage::Format_ARGB32);
        picture.fill(Qt::darkGray);
        for (int i = 0; i < kRacks; ++i) {
            // Ten racks to a row, five rows: rack 37 stands in column 7 of row 3, at x = 6.5 and y
            // = 6.0.
            const double x = 0.2 + (i % 10) * 0.9, y = 0.3 + (i / 10) * 1.9;
            window->AddRackCtrl(x, y, 20);
            // Eight devices of two units, 0.0889 m apart, take 16 of the rack's 20 units; over 50
            // racks that makes the 400 devices named in the printed figure.
            for (int u = 0; u < 8; ++u)
                window->AddAmpCtrl(x + 0.0254, y + 0.1 + u * 2 * 0.04445, picture, 2);
        }
    }
    designer::C3DView& view = window->Show3DView();
    // Floating frees the pane from the dock layout, so both benchmarks ask for the same frame
    // size.
    if (auto* pane = window->findChild<QDockWidget*>("3D View")) {
        pane->setFloating(true);
        pane->resize(800, 600);
    }
    (void)QTest::qWaitForWindowExposed(&view);
    return window;
}

void Frames(benchmark::State& state, bool filled)
{
    auto window = MakeView(filled);
    designer::C3DView& view = window->Show3DView();
    for (auto _ : state) {
        const QImage frame = view.grabFramebuffer();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_Frame50Racks(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_Frame50Racks)->Unit(benchmark::kMillisecond);

void BM_FrameRoomOnly(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_FrameRoomOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed; the 0 leaves a value
    // already set in the environment alone.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication app(argc, argv);
    base::SetLogLevel(base::LogNone);
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("3D frame of 50 racks with 400 devices", "BM_Frame50Racks", "BM_FrameRoomOnly", 33, "ms");
    benchmark::Shutdown();
    return 0;
}

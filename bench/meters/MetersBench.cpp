// Cost of live level display: a bridge of 64 level meters that each receive 10 values a
// second. One iteration is one 100 ms tick: every meter takes a new value and the bridge is
// repainted. core_pct_at_10Hz is the share of one core that ten such ticks a second take.
#include "widgets/CMeter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kMeters = 64;
constexpr int kTicksPerSecond = 10;

struct Bridge {
    QWidget window;
    std::vector<CMeter*> meters;
    QImage frame;
    int tick = 0;

    explicit Bridge(int mode)
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        for (int i = 0; i < kMeters; ++i) {
            auto* meter = new CMeter(0, 1, false, false);
            meter->SetRange(-60, 0);
            meter->SetVertical(true);
            meter->ShowText(false);
            meter->SetMode(mode);
            meter->SetMarks({{-40, "-40", Qt::yellow}, {-20, "-20", Qt::yellow}, {-6, "-6", Qt::red}});
            layout->addWidget(meter);
            meters.push_back(meter);
        }
        window.resize(kMeters * 24, 200);
        window.show();
        QCoreApplication::processEvents();
        frame = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    }

    void FeedValues()
    {
        ++tick;
        for (int i = 0; i < kMeters; ++i)
            meters[static_cast<size_t>(i)]->SetValue(-30 + 28 * std::sin(0.3 * tick + i));
    }

    void Repaint()
    {
        QPainter painter(&frame);
        window.render(&painter);
    }
};

void SetCorePercent(benchmark::State& state)
{
    // seconds per tick x ticks per second x 100 %
    state.counters["core_pct_at_10Hz"] = benchmark::Counter(
        1.0 / (kTicksPerSecond * 100.0), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BridgeTick(benchmark::State& state)
{
    Bridge bridge(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bridge.FeedValues();
        bridge.Repaint();
    }
    SetCorePercent(state);
}
BENCHMARK(BM_BridgeTick)->Arg(0)->Arg(2)->Arg(3)->ArgName("mode")->Unit(benchmark::kMicrosecond);

void BM_BridgeValuesOnly(benchmark::State& state)
{
    Bridge bridge(3);
    for (auto _ : state)
        bridge.FeedValues();
    SetCorePercent(state);
}
BENCHMARK(BM_BridgeValuesOnly)->Unit(benchmark::kMicrosecond);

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

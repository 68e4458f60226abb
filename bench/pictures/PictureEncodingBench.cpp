// The form the rack layout keeps a picture in (PNG), offscreen: a picture of noise of 1600 x 1600
// pixels (about 7.3 MiB as PNG) encoded whole, and the same encoding bounded at 256 KiB, which
// stops once it passes its bound (goal: under a fifth of the whole; the bound is 3.4 % of the
// whole's bytes). Anchor: the whole encoding.

#include "RatioReporter.h"
#include "pictures/intake/PictureIntake.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

constexpr int kSide = 1600;
constexpr std::uint64_t kBoundBytes = 256 << 10;

// A picture of noise: its PNG takes about 3 bytes a pixel.
const QImage& Noise()
{
    static const QImage noise = [] {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random() | 0xFF000000u;
        }
        return image;
    }();
    return noise;
}

void BM_KeptFormWhole(benchmark::State& state)
{
    for (auto _ : state) {
        const QByteArray kept = pictures::KeptForm(Noise());
        benchmark::DoNotOptimize(kept.size());
        if (kept.isEmpty())
            state.SkipWithError("the picture was not encoded");
    }
}
BENCHMARK(BM_KeptFormWhole)->Unit(benchmark::kMillisecond);

void BM_KeptFormBounded(benchmark::State& state)
{
    for (auto _ : state) {
        const auto kept = pictures::KeptForm(Noise(), kBoundBytes);
        if (kept)
            state.SkipWithError("the picture was kept within the bound");
    }
}
BENCHMARK(BM_KeptFormBounded)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        reporter.PrintAgainst("kept form of 1600 x 1600 noise bounded at 256 KiB", "BM_KeptFormBounded",
                              "BM_KeptFormWhole", reporter.Seconds("BM_KeptFormWhole") * 1e3 / 5, "ms");
    });
}

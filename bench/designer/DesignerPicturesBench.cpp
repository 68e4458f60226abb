// The rack designer's pictures, offscreen. A layout of 24 bitmaps, each holding the same one-colour
// PNG of 5792 x 5792 pixels at its own size (5.792 m) in a grid, is read onto the sheet until every
// bitmap shows its picture (goal: under 10 s), with the peak memory of the process and the longest
// the window went unanswered as counters; the same layout of 4 bitmaps read right after one of 12
// began to come in (the second's pictures are in within a time of their own: goal under 1.5 times
// the 4 alone); and one paint of one such bitmap at 100 and at 400 pixels per metre (goal: under
// 5 ms). Anchor of the paints: the same element without a picture. And a layout of 40 progressive
// CMYK photos of 4000 x 3000 at 1 m: the CPU its pictures take to come in, and the memory resident
// before it opened and a minute after it was closed, which should be back near where it was.

#include "RatioReporter.h"
#include "base/Log.h"
#include "base/XmlReading.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PictureIntake.h"
#include "designer/PictureWorkers.h"
#include "designer/Sonvard3Test1.h"
#include "platform/FreeMemory.h"
#include "rack/ElementXml.h"
#include "support/TestJpeg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kSide = 5792;

// A memory figure of the process's status ("VmHWM:", "VmRSS:"), in MB (10^6 bytes).
double StatusMb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) * 1024.0 / 1e6;
    return 0;
}

// Peak resident memory since the last ResetPeak.
double PeakMb() { return StatusMb("VmHWM:"); }

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Resident memory now.
double ResidentMb() { return StatusMb("VmRSS:"); }

// CPU the process has taken so far, every thread's, in seconds.
double CpuSeconds()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const QByteArray& OneColourPicture()
{
    static const QByteArray bytes = [] {
        QImage picture(kSide, kSide, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 120));
        return designer::KeptForm(picture);
    }();
    return bytes;
}

// count bitmaps of picture, each side metres wide, six to a row.
std::string Layout(int count, const QByteArray& picture, double side)
{
    std::string text = "<GUI-Objects>";
    std::string hex;
    rack::AppendHex(hex, std::string_view(picture.constData(), static_cast<size_t>(picture.size())));
    const std::string size = std::to_string(side);
    const double pitch = std::ceil(side + 0.1);
    for (int i = 0; i < count; ++i)
        text += "<BitmapCtrl><Name>picture " + std::to_string(i) + "</Name><Bild>" + hex + "</Bild><ScreenSizeV cx=\"" +
                size + "\" cy=\"" + size + "\"/><PosV x=\"" + std::to_string(i % 6 * pitch) + "\" y=\"" +
                std::to_string(i / 6 * pitch) + "\"/></BitmapCtrl>";
    return text + "</GUI-Objects>";
}

// count bitmaps of the one-colour picture at its own size.
std::string Layout(int count) { return Layout(count, OneColourPicture(), kSide / 1000.0); }

std::unique_ptr<designer::Sonvard3Test1> MakeDesigner()
{
    auto window = std::make_unique<designer::Sonvard3Test1>(nullptr);
    window->Inform = [](const QString&) {};
    window->resize(1280, 900);
    window->DockInit();
    window->show();
    QApplication::processEvents();
    window->SetZoom(1.0f);
    return window;
}

bool AllShown(const designer::Sonvard3Test1& window, int count)
{
    int shown = 0;
    for (const auto& tile : window.Tiles())
        if (const auto* bitmap = dynamic_cast<const designer::BildCtrl*>(tile.data()))
            shown += !bitmap->Image().isNull() && !bitmap->IsReadingPicture();
    return shown == count;
}

// Runs the event loop until done answers true; the longest the loop went without a turn, in ms.
qint64 RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer ping;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    ping.setInterval(5);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        if (done())
            loop.quit();
    });
    clock.start();
    ping.start();
    loop.exec();
    return longest;
}

void Read(designer::Sonvard3Test1& window, const std::string& text)
{
    pugi::xml_document document;
    base::LoadXml(document, text);
    window.ParseXML(document.child("GUI-Objects"));
}

void BM_OpenLayoutOf24LargePictures(benchmark::State& state)
{
    auto window = MakeDesigner();
    const std::string text = Layout(24);
    double peak = 0;
    qint64 stall = 0;
    for (auto _ : state) {
        ResetPeak();
        Read(*window, text);
        stall = std::max(stall, RunUntil([&window] { return AllShown(*window, 24); }));
        peak = std::max(peak, PeakMb());
        state.PauseTiming();
        window->PurgeCtrls();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["longest_stall_ms"] = static_cast<double>(stall);
}
BENCHMARK(BM_OpenLayoutOf24LargePictures)->Unit(benchmark::kMillisecond)->Iterations(2);

// The layout's pictures as a photo camera keeps them, progressive, in CMYK as print shops do.
const QByteArray& ProgressivePhoto()
{
    static const QByteArray bytes = [] {
        const std::string jpeg = test_jpeg::WriteCmyk(4000, 3000, {0, 200, 200, 50}, {200, 0, 150, 50}, true);
        return QByteArray(jpeg.data(), static_cast<qsizetype>(jpeg.size()));
    }();
    return bytes;
}

// How long after the close the memory is looked at.
constexpr int kAfterCloseMs = 60000;

void BM_OpenAndCloseLayoutOf40Photos(benchmark::State& state)
{
    auto window = MakeDesigner();
    const std::string text = Layout(40, ProgressivePhoto(), 1.0);
    double cpu = 0;
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        before = ResidentMb();
        const double cpuAtStart = CpuSeconds();
        Read(*window, text);
        RunUntil([&window] { return AllShown(*window, 40); });
        cpu = CpuSeconds() - cpuAtStart;
        state.PauseTiming();
        window->PurgeCtrls();
        QElapsedTimer closed;
        closed.start();
        RunUntil([&closed] { return closed.elapsed() >= kAfterCloseMs; });
        after = ResidentMb();
        state.ResumeTiming();
    }
    state.counters["cpu_s"] = cpu;
    state.counters["resident_before_MB"] = before;
    state.counters["resident_after_close_MB"] = after;
}
BENCHMARK(BM_OpenAndCloseLayoutOf40Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

void OpenSmallLayout(benchmark::State& state, bool afterLarger)
{
    auto window = MakeDesigner();
    const std::string larger = Layout(12);
    const std::string small = Layout(4);
    for (auto _ : state) {
        if (afterLarger) {
            Read(*window, larger);
            QApplication::processEvents();
            window->PurgeCtrls();
        }
        Read(*window, small);
        RunUntil([&window] { return AllShown(*window, 4); });
        state.PauseTiming();
        window->PurgeCtrls();
        RunUntil([&window] { return window->PictureWorkers().Pool().activeThreadCount() == 0; });
        state.ResumeTiming();
    }
}

void BM_OpenLayoutOf4AfterOneOf12(benchmark::State& state) { OpenSmallLayout(state, true); }
BENCHMARK(BM_OpenLayoutOf4AfterOneOf12)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenLayoutOf4(benchmark::State& state) { OpenSmallLayout(state, false); }
BENCHMARK(BM_OpenLayoutOf4)->Unit(benchmark::kMillisecond)->Iterations(2);

// One paint of a bitmap of the picture (or of none) at its own size at the given scale.
void PaintBitmap(benchmark::State& state, bool pictured)
{
    auto window = MakeDesigner();
    window->SetZoom(static_cast<float>(state.range(0)) / 100.0f);
    Read(*window, Layout(1));
    if (!pictured)
        window->PurgeCtrls();
    RunUntil([&window, pictured] { return !pictured || AllShown(*window, 1); });
    if (!pictured) {
        window->AddBitmapCtrl(0, 0);
        window->Tiles().back()->SetSize(5.792f, 5.792f);
        window->Tiles().back()->SetZoom(window->Canvas().Zoom());
    }
    designer::DCtrl& bitmap = *window->Tiles().back();
    QApplication::processEvents();
    QPixmap into(bitmap.size());
    for (auto _ : state)
        bitmap.render(&into);
    state.counters["side_px"] = bitmap.width();
}

void BM_PaintBitmap(benchmark::State& state) { PaintBitmap(state, true); }
BENCHMARK(BM_PaintBitmap)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_PaintBitmapWithoutPicture(benchmark::State& state) { PaintBitmap(state, false); }
BENCHMARK(BM_PaintBitmapWithoutPicture)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program does, before any thread is made.
    platform::ReuseFreedBlocksAcrossThreads();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    base::SetLogLevel(base::LogNone);
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        benchsupport::PrintFigure("open of 24 pictures of 5792 x 5792 until all show (peak " +
                                      std::to_string(int(reporter.Counter("BM_OpenLayoutOf24LargePictures", "peak_MB"))) +
                                      " MB, longest stall " +
                                      std::to_string(int(reporter.Counter("BM_OpenLayoutOf24LargePictures",
                                                                          "longest_stall_ms"))) +
                                      " ms)",
                                  reporter.Seconds("BM_OpenLayoutOf24LargePictures"), "s", "under 10 s",
                                  "4 of them", reporter.Seconds("BM_OpenLayoutOf4"));
        const char* photos = "BM_OpenAndCloseLayoutOf40Photos";
        if (reporter.Seconds(photos) > 0)
            std::printf("layout of 40 progressive CMYK photos of 4000 x 3000: %.2f s of CPU to open; resident %.1f MB "
                        "before it opened, %.1f MB a minute after it closed\n",
                        reporter.Counter(photos, "cpu_s"), reporter.Counter(photos, "resident_before_MB"),
                        reporter.Counter(photos, "resident_after_close_MB"));
        reporter.PrintAgainst("open of 4 pictures right after one of 12 began", "BM_OpenLayoutOf4AfterOneOf12",
                              "BM_OpenLayoutOf4", 1.5 * reporter.Seconds("BM_OpenLayoutOf4"), "s");
        reporter.PrintAgainst("paint of a bitmap at 100 pixels per metre", "BM_PaintBitmap/100",
                              "BM_PaintBitmapWithoutPicture/100", 5, "ms");
        reporter.PrintAgainst("paint of a bitmap at 400 pixels per metre", "BM_PaintBitmap/400",
                              "BM_PaintBitmapWithoutPicture/400", 5, "ms");
    });
}

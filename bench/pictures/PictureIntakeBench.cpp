// What taking a picture in costs the thread that takes it, in CPU seconds and in peak memory
// (offscreen). Each figure is a pair: before, the picture decoded as the intake decoded it when its
// cost was its blocks (Qt's reader, handed the file as it is); after, the picture taken through the
// intake now. The pictures:
// - arithmetic-coded JPEGs whose work passed their blocks: 4096 x 4096 of 45 scans (a DC scan, an
//   AC scan making every coefficient non-zero, 43 refinements of no data) and 7992 x 7992 written
//   by libjpeg's encoder in a legal progression of 12 scans (goal: refused at once);
// - arithmetic-coded JPEGs at the bound of their work, of refinements without data and of
//   coefficients as large as they get (goal: taken within about a second);
// - a 64 x 64 JPEG of 50,000 comments of 8 bytes, and one of 240 comments of 64 KB (goal: taken in
//   a few milliseconds, within the memory of one decode);
// - the pictures the intake's tests take at their bounds, whose CPU the tests no longer time: a
//   Huffman JPEG whose scans visit the most blocks and one of the most scans, a PNG of data past
//   its rows, a GIF, a run-length BMP and a PBM whose decode takes the most memory, an icon of a
//   PNG of 8192 x 8192 (goal: about a second each, against the Huffman JPEG);
// - the head reader alone over the 45-scan file against a search of its bytes for their markers.

#include "RatioReporter.h"
#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"
#include "pictures/intake/PictureDecoding.h"
#include "pictures/intake/PictureIntake.h"
#include "support/CostlyJpegs.h"
#include "support/FormatPictures.h"
#include "support/TestJpeg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double StatusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) * 1024.0 / 1e6;
    return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray Bytes(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

QSize HeldFor(QSize whole) { return whole.boundedTo(QSize(100, 100)); }

// The largest number of scans of no data after base whose work stays within the bound.
int RefinementsAtTheBound(int side)
{
    const pictures::PictureCoding base = pictures::CodingOf(costly_jpeg::RefinedWithoutData(side, 0));
    const std::uint64_t perScan = std::uint64_t(side / 8) * std::uint64_t(side / 8) * 63;
    return static_cast<int>((pictures::kMaxJpegArithmeticWork - pictures::ArithmeticWork(base)) / perScan);
}

// The largest side, in steps of 64 pixels, whose large coefficients stay within the bound.
int LargeCoefficientsSideAtTheBound()
{
    int side = 64;
    while (pictures::ArithmeticWork(pictures::CodingOf(costly_jpeg::LargeCoefficients(side + 64))) <=
           pictures::kMaxJpegArithmeticWork)
        side += 64;
    return side;
}

const QByteArray& Picture(const std::string& name)
{
    static std::map<std::string, QByteArray> made;
    static const std::map<std::string, std::function<std::string()>> makers = {
        {"Arithmetic45Scans", [] { return costly_jpeg::RefinedWithoutData(4096, 43); }},
        {"Arithmetic12ScansOf7992", [] { return costly_jpeg::TwelveScans(7992); }},
        {"ArithmeticRefinementsAtTheBound", [] { return costly_jpeg::RefinedWithoutData(1024, RefinementsAtTheBound(1024)); }},
        {"ArithmeticLargeCoefficientsAtTheBound",
         [] { return costly_jpeg::LargeCoefficients(LargeCoefficientsSideAtTheBound()); }},
        {"HuffmanScansAtTheMostBlocks",
         [] { return test_jpeg::WithLastScanRepeated(test_jpeg::Write({2000, 1600, 1, 1, true, false}), 234); }},
        {"Comments50000Of8Bytes", [] { return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xFE, 50000, 8); }},
        {"Comments240Of64KB",
         [] { return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xFE, 240, 65533); }},
    };
    auto found = made.find(name);
    if (found == made.end())
        found = made.emplace(name, Bytes(makers.at(name)())).first;
    return found->second;
}

// As the intake decoded a JPEG within its bounds before: Qt's reader on the file as it is.
void DecodeAsBefore(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(HeldFor(reader.size()));
    QImage image;
    reader.read(&image);
    benchmark::DoNotOptimize(image);
}

void TakeNow(const QByteArray& bytes)
{
    const pictures::PictureIntake intake = pictures::TakePictureBytes(bytes, HeldFor, pictures::Decoding{});
    benchmark::DoNotOptimize(intake.refusal);
}

void Measure(benchmark::State& state, const std::function<void()>& work)
{
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = StatusMb("VmRSS:");
        const double start = ThreadCpuSeconds();
        work();
        cpu += ThreadCpuSeconds() - start;
        peak = std::max(peak, StatusMb("VmHWM:") - before);
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
}

void BM_Before(benchmark::State& state, const char* name)
{
    const QByteArray& bytes = Picture(name);
    Measure(state, [&bytes] { DecodeAsBefore(bytes); });
}

void BM_After(benchmark::State& state, const char* name)
{
    const QByteArray& bytes = Picture(name);
    Measure(state, [&bytes] { TakeNow(bytes); });
}

const char* const kPairs[] = {"Arithmetic45Scans", "Arithmetic12ScansOf7992", "ArithmeticRefinementsAtTheBound",
                              "ArithmeticLargeCoefficientsAtTheBound", "Comments50000Of8Bytes", "Comments240Of64KB"};

void BM_TakeAtTheBound(benchmark::State& state, const char* name)
{
    using namespace format_pictures;
    static const std::map<std::string, QByteArray> pictures = {
        {"HuffmanScansAtTheMostBlocks", Picture("HuffmanScansAtTheMostBlocks")},
        {"ProgressiveJpegOfTheMostScans",
         Bytes(test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 90), 890))},
        {"PngWithDataPastItsRows", Bytes(test_png::WithZerosPastRows(Png(64, 64).toStdString(), 200))},
        {"GifAtTheBound", GifScreen(5792, 5792)},
        {"RunLengthBmpAtTheBound", RunLengthBmp(5792, 5792)},
        {"PbmAtTheBound", Pbm(5792, 5792)},
        {"IconOfAPngOf8192", Icon(Png(8192, 8192))},
    };
    const QByteArray& bytes = pictures.at(name);
    Measure(state, [&bytes] { TakeNow(bytes); });
}

void BM_HeadOf45Scans(benchmark::State& state)
{
    const QByteArray& bytes = Picture("Arithmetic45Scans");
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(pictures::CodingOf(view));
}

void BM_MarkersOf45Scans(benchmark::State& state)
{
    const QByteArray& bytes = Picture("Arithmetic45Scans");
    for (auto _ : state) {
        std::size_t found = 0;
        for (const char* at = bytes.constData(), *end = at + bytes.size();
             (at = static_cast<const char*>(std::memchr(at, 0xFF, static_cast<std::size_t>(end - at)))) != nullptr;
             ++at)
            ++found;
        benchmark::DoNotOptimize(found);
    }
}

const char* const kAtTheBound[] = {"HuffmanScansAtTheMostBlocks", "ProgressiveJpegOfTheMostScans",
                                   "PngWithDataPastItsRows",      "GifAtTheBound",
                                   "RunLengthBmpAtTheBound",      "PbmAtTheBound",
                                   "IconOfAPngOf8192"};

void Register()
{
    for (const char* name : kPairs) {
        benchmark::RegisterBenchmark((std::string("BM_Before/") + name).c_str(), BM_Before, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string("BM_After/") + name).c_str(), BM_After, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (const char* name : kAtTheBound)
        benchmark::RegisterBenchmark((std::string("BM_TakeAtTheBound/") + name).c_str(), BM_TakeAtTheBound, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_HeadOf45Scans", BM_HeadOf45Scans)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MarkersOf45Scans", BM_MarkersOf45Scans)->Unit(benchmark::kMicrosecond);
}

void PrintPairs(const benchsupport::RatioReporter& reporter)
{
    const std::map<std::string, std::string> goals = {
        {"Arithmetic45Scans", "refused at once"},
        {"Arithmetic12ScansOf7992", "refused at once"},
        {"ArithmeticRefinementsAtTheBound", "about 1 s"},
        {"ArithmeticLargeCoefficientsAtTheBound", "about 1 s"},
        {"Comments50000Of8Bytes", "a few ms"},
        {"Comments240Of64KB", "a few ms, under 128 MB"},
    };
    for (const char* name : kPairs) {
        const std::string before = std::string("BM_Before/") + name;
        const std::string after = std::string("BM_After/") + name;
        benchsupport::PrintFigure(std::string(name) + ", CPU taken now (peak " +
                                      std::to_string(int(reporter.Counter(after, "peak_MB"))) + " MB; before " +
                                      std::to_string(int(reporter.Counter(before, "peak_MB"))) + " MB)",
                                  reporter.Counter(after, "cpu_s"), "s", goals.at(name), "as decoded before",
                                  reporter.Counter(before, "cpu_s"));
    }
    const double huffman = reporter.Counter("BM_TakeAtTheBound/HuffmanScansAtTheMostBlocks", "cpu_s");
    for (const char* name : kAtTheBound)
        benchsupport::PrintFigure(std::string(name) + ", CPU taken",
                                  reporter.Counter(std::string("BM_TakeAtTheBound/") + name, "cpu_s"), "s",
                                  "about 1 s", "a Huffman JPEG at the most blocks", huffman);
    benchsupport::PrintFigure("head of the 45-scan file", reporter.Seconds("BM_HeadOf45Scans") * 1e6, "us",
                              "a small part of its decode", "a search of its bytes for markers",
                              reporter.Seconds("BM_MarkersOf45Scans") * 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    pictures::BoundWholeDecodes();
    Register();
    return benchsupport::RunAndPrint(argc, argv, PrintPairs);
}

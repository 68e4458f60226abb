// The largest system file the program writes, through the running main window (offscreen, over a
// copy of the built program folder): 250 planned devices of every family in the rack beside the
// largest rack layout the sheet takes (1000 texts, racks and bitmaps, every text at its bound of
// characters that are written as six bytes each, and pictures filling their budget, each as large
// as one may be). Exporting it (the system's text and its enciphered file; goal: under 5 s, the
// window freezing no longer; anchor: the same bytes written to a file), and importing it into the
// emptied window (goal: under 10 s; anchor: a bare pugixml parse of its text), with the file's
// size, the program's peak memory and how many devices of the largest kind the room beside the
// largest layout holds. Each iteration's clearing of the system before an import is left out.
// Run from a build that has made the program folder (target program_data).

#include "ProcessMemory.h"
#include "RatioReporter.h"
#include "WindowProgram.h"
#include "app/DesignerHost.h"
#include "app/Sonvard3.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "pictures/MegabytesText.h"
#include "pictures/PictureBounds.h"
#include "platform/AtomicFile.h"
#include "rack/LayoutBudget.h"
#include "shell/DeviceSystem.h"
#include "sysfile/SystemFileStore.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kDevices = 250;
// Peak resident memory of this process so far, in MB.
double PeakMb() { return benchsupport::ProcessMemoryMb("VmHWM:"); }

// A picture of noise whose kept form is as large as one picture may be.
QImage LargestPicture()
{
    std::mt19937 random(3);
    for (int side = 2370;; side -= 4) {
        QImage noise(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = random() | 0xFF000000u;
        }
        if (static_cast<std::uint64_t>(designer::KeptForm(noise).size()) <= pictures::kMaxImageBytes)
            return noise;
    }
}

class Program : public benchsupport::WindowProgram {
public:
    designer::Sonvard3Test1& Designer() { return Window().Designer().Designer(); }

    // The devices in the rack and the largest layout; false when something was refused.
    bool Fill()
    {
        if (!AddPlanned(kDevices))
            return false;
        designer::Sonvard3Test1& designer = Designer();
        designer.hooks.WhenPopulate();
        std::string told;
        designer.Inform = [&told](const QString& text) { told = text.toStdString(); };
        const designer::Sonvard3Test1::RefreshPause pause(designer);
        auto* picture = new designer::BildCtrl(LargestPicture());
        designer.AddElement(picture);
        designer.Canvas().Select({picture});
        designer.CopyPasteCtrls(1);
        while (told.empty())
            designer.CopyPasteCtrls(2);
        std::fprintf(stderr, "pictures: %d of %s MB each, %s MB left; refused: %s\n", Pictures(),
                     pictures::MegabytesText(picture->KeptBytes()).c_str(),
                     pictures::MegabytesText(designer.PictureRoom(), pictures::Rounding::Down).c_str(), told.c_str());
        // Racks and texts write the same: a few racks, since clearing many racks is slow of its own.
        const std::string longest(rack::kMaxElementTextBytes, '\'');
        for (int i = 0; designer.LayoutRoom() > 0; ++i) {
            const double x = 0.5 + (i % 40) * 0.5, y = 0.5 + (i / 40) * 0.5;
            if (i % 20)
                designer.AddTextCtrl(x, y);
            else
                designer.AddRackCtrl(x, y, 20);
            designer.Tiles().back()->SetName(longest);
        }
        for (const auto& tile : designer.Tiles())
            if (auto* bitmap = dynamic_cast<designer::BildCtrl*>(tile.data()))
                bitmap->SetName(longest);
        designer.Inform = nullptr;
        return true;
    }

    int Pictures()
    {
        int count = 0;
        for (const auto& tile : Designer().Tiles())
            count += dynamic_cast<designer::BildCtrl*>(tile.data()) != nullptr;
        return count;
    }

    std::string File() const { return QDir::tempPath().toStdString() + "/sonvard-largest-layout.dsy"; }
    sysfile::SystemFileKeys Keys() const
    {
        shell::ManufacturerIdentity identity;
        return {identity.keys.GuiFilesKey("Nordvik Audio Systems"), false};
    }
};

Program* gProgram = nullptr;

// The bytes of the largest "device" element of a system file's text.
std::size_t LargestDeviceElement(const std::string& text)
{
    std::size_t largest = 0;
    for (std::size_t at = text.find("<device "); at != std::string::npos; at = text.find("<device ", at + 1)) {
        const std::size_t end = text.find("</device>", at);
        if (end != std::string::npos)
            largest = std::max(largest, end - at + 9);
    }
    return largest;
}

// What "Export System" does once the file is chosen: the system's text, enciphered and written.
void BM_ExportLargestSystem(benchmark::State& state)
{
    if (!gProgram->Ready() || !gProgram->Fill()) {
        state.SkipWithError("the window did not load or refused the layout");
        return;
    }
    std::size_t bytes = 0;
    std::size_t largestDevice = 0;
    for (auto _ : state) {
        std::string text = gProgram->Window().SaveSystemFile();
        bytes = text.size();
        largestDevice = LargestDeviceElement(text);
        std::string error;
        if (!sysfile::WriteSystemFile(gProgram->File(), std::move(text), gProgram->Keys(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["largest_device_kB"] = double(largestDevice) / 1e3;
    state.counters["devices_room_beside_layout"] = double(rack::kSystemRoomBesideLayout / largestDevice);
    state.counters["file_budget_MB"] = double(sysfile::kMaxSystemFileBytes) / 1e6;
    state.counters["peak_MB"] = PeakMb();
    const std::string same(bytes, 'x');
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    platform::WriteFileAtomically(gProgram->File() + ".plain", same, error);
    state.counters["write_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove((gProgram->File() + ".plain").c_str());
}
BENCHMARK(BM_ExportLargestSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

// What "Import System" does once the file is chosen and the system is cleared: read, deciphered,
// loaded into the emptied window.
void BM_ImportLargestSystem(benchmark::State& state)
{
    std::size_t elements = 0;
    for (auto _ : state) {
        // The clearing of the system before is not the file's business: it is left out.
        state.PauseTiming();
        gProgram->Window().ClearSystem();
        state.ResumeTiming();
        std::string text, error;
        if (!sysfile::ReadSystemFile(gProgram->File(), gProgram->Keys(), text, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const sysfile::SystemLoadReport report = gProgram->Window().LoadSystemText(text);
        if (!report.IsComplete()) {
            state.SkipWithError(report.Message().c_str());
            return;
        }
        elements = gProgram->Designer().Tiles().size();
    }
    state.counters["tiles"] = double(elements);
    state.counters["peak_MB"] = PeakMb();
    std::string text, error;
    sysfile::ReadSystemFile(gProgram->File(), gProgram->Keys(), text, error);
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    state.counters["parse_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(gProgram->File().c_str());
}
BENCHMARK(BM_ImportLargestSystem)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchsupport::PrepareWindowApplication();
    Program running;
    gProgram = &running;
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        const std::string size = std::to_string(int(reporter.Counter("BM_ExportLargestSystem", "file_MB"))) + " MB";
        benchsupport::PrintFigure("export of the largest system file (" + size + ")",
                                  reporter.Seconds("BM_ExportLargestSystem"), "s", "under 5 s",
                                  "the same bytes written to a file", reporter.Counter("BM_ExportLargestSystem", "write_s"));
        benchsupport::PrintFigure("import of the largest system file (" + size + ")",
                                  reporter.Seconds("BM_ImportLargestSystem"), "s", "under 10 s",
                                  "a bare pugixml parse of its text", reporter.Counter("BM_ImportLargestSystem", "parse_s"));
    });
}

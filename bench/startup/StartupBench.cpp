// Loading the whole built program folder at start-up (virtual objects, the descriptions of every
// family, group objects, the GUI folder's pages and style, the product table) without the
// splash's pauses (goal: under 300 ms), against pugixml alone parsing the same XML. Freed memory
// stays in the process, so that both sides measure reading, not the page faults of fresh memory
// (which were most of the bare parse's time and vary with the load of the host).
// Run from a build that has made the program folder (target program_data).

#include "app/ControlMapPageLoader.h"
#include "app/QtGuiExecutor.h"
#include "base/XmlReading.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/CipherKeys.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "shell/StartupLoading.h"

#include "RatioReporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

const std::string kProgramDir = SONVARD_BINARY_DIR "/data";
const std::string kFileKey = model::CipherKeys{}.GuiFilesKey("Nordvik Audio Systems");

class QuietView : public shell::LoadingView {
public:
    void ShowLoading(bool) override {}
    void SetStep(const std::string&, int, int) override {}
    void ShowMessage(const base::UserText& text) override
    {
        std::fprintf(stderr, "message: %s\n", base::EnglishText(text).c_str());
    }
};

void BM_LoadProgramFolder(benchmark::State& state)
{
    app::QtGuiExecutor gui; // this thread is the GUI thread: pages are read inline
    for (auto _ : state) {
        model::CDispatchBase hub;
        guiobj::DeviceControlMap pages(&hub);
        app::ControlMapPageLoader pageLoader(pages, gui);
        QuietView view;
        shell::DescriptionCatalog catalog;
        shell::LoadingContext context;
        context.programDir = kProgramDir;
        context.fileKey = kFileKey;
        context.stepPause = std::chrono::milliseconds(0);
        shell::StartupLoader loader(context, hub, nullptr, pageLoader, view, catalog);
        loader.Run();
        // The program's event loop handles what building the pages posted; left queued, every
        // widget's deletion would search the whole queue.
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(catalog.DeviceTypeIds().size());
    }
}
BENCHMARK(BM_LoadProgramFolder)->Unit(benchmark::kMillisecond);

// The same XML documents, read from their plain files and parsed by pugixml alone.
void BM_BareParse(benchmark::State& state)
{
    std::vector<std::string> texts;
    for (const char* name : {"virtobj.xml", "dspobj.xml", "groupobj.xml", "productname2.xml"}) {
        std::string bytes;
        model::ReadFileBytes(kProgramDir + "/" + name, bytes);
        texts.push_back(bytes);
    }
    for (const auto& entry : std::filesystem::directory_iterator(kProgramDir + "/#GUI")) {
        if (entry.path().extension() != ".xml")
            continue;
        std::string bytes;
        model::ReadFileBytes(entry.path().string(), bytes);
        texts.push_back(bytes);
    }
    for (auto _ : state) {
        for (const auto& text : texts) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(base::LoadXml(document, text).ok);
        }
    }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    guiobj::RegisterGuiKinds();
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("start-up load of the program folder", "BM_LoadProgramFolder", "BM_BareParse", 300, "ms");
    benchmark::Shutdown();
    return 0;
}

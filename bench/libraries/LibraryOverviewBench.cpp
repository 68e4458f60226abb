// The library overview's start-up scan of a program folder: the default libraries of 28 product
// types (preset library, speaker library where the type has speakers, device setting) as the
// build ships them, and 200 firmware configurations. Anchor: reading, deciphering and parsing
// the same library files with pugixml alone. Goal: the whole scan under 150 ms, off the GUI
// thread. Run from a build that has made the program folder (target program_data).

#include "LibraryData.h"

#include "base/XmlReading.h"
#include "libraries/LibraryScanner.h"
#include "model/CipherKeys.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "shell/ProductTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kProgramDir = SONVARD_BINARY_DIR "/data";
constexpr int kTypes = 28;
constexpr int kConfigurations = 200;
constexpr double kGoalMs = 150;

// The folder that both benchmarks read, with the keys and the product list that fit it. The
// constructor copies the built product folders and adds generated firmware releases, so the scan
// works on a copy; the destructor deletes it.
struct ScanFolder {
    ScanFolder()
    {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = (fs::temp_directory_path() / ("sv_overview_bench_" + std::to_string(::getpid()))).string();
        fs::create_directories(folder + "/products");
        std::string bytes, error;
        model::ReadFileBytes(kProgramDir + "/dspobj.xml", bytes);
        model::ReadDescriptionMap(types, bytes, "", "dspobj.xml", error);
        shell::PRODUCTNAMES table;
        model::ReadFileBytes(kProgramDir + "/productname2.xml", bytes);
        table.FromXml(bytes, error);
        for (const shell::PRODUCTNAME& product : table.products) {
            // Types without a library are passed over, and once 28 products are held so is the
            // rest of the table: the first 28 that qualify, in table order, are used.
            if (product.Type == libraries::kNoLibraryType || static_cast<int>(products.size()) == kTypes)
                continue;
            products.push_back({product.ProductName, product.Type});
            fs::copy(kProgramDir + "/products/" + product.ProductName, folder + "/products/" + product.ProductName,
                     fs::copy_options::recursive);
        }
        const auto keys = model::CipherKeys{};
        // The scan context gets these same two keys and the anchor deciphers with the file key, so
        // writer and readers agree.
        files = {folder, keys.GuiFilesKey("Nordvik Audio Systems"), keys.AesKey()};
        // Counting from 1000 keeps the names distinct and equally long, release1000.cfg to
        // release1199.cfg; i % 7 runs through 0 to 6.
        for (int i = 0; i < kConfigurations; ++i)
            datatool::WriteFirmwareRelease(files, "release" + std::to_string(1000 + i) + ".cfg",
                                           "IMAGE" + std::to_string(i), 1, i % 7, 1024, error);
    }
    ~ScanFolder()
    {
        // The error_code overload does not throw on a failed delete; an exception out of a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string folder;
    model::DeviceObjectMap types;
    std::vector<libraries::ProductEntry> products;
    datatool::ShippedFiles files;
};

ScanFolder& Folder()
{
    // Built on the first call, which each benchmark makes before its timed loop, then shared until
    // the program exits, so the copying is in no measured time.
    static ScanFolder folder;
    return folder;
}

// These carry the results from the benchmarks to the summary in main; a benchmark that was
// filtered out leaves its figures at 0.
double gScanMs = 0;
double gFirstScanMs = 0;
double gAnchorMs = 0;
int gPresetLibraries = 0;

void BM_ScanProgramFolder(benchmark::State& state)
{
    ScanFolder& folder = Folder();
    const libraries::LibraryCatalog catalog(folder.types, folder.products);
    libraries::LibraryScanContext context{folder.folder, false, folder.files.fileKey, folder.files.aesKey};
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Only the scan is in ms: the catalog is built before the loop, and the counting and the
        // check below come after the clock is read.
        auto index = libraries::LibraryScanner(catalog, context).ReadLibraries();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // 0 stands for not measured yet, so later passes leave the first time alone.
        if (gFirstScanMs == 0)
            gFirstScanMs = ms;
        total += ms;
        // Reset in each pass, so that the count is that of one scan and not the sum of five.
        gPresetLibraries = 0;
        for (const auto& product : folder.products)
            gPresetLibraries += index->HasPresetLibrary(product.ProductName);
        if (static_cast<int>(index->Firmware().size()) != kConfigurations)
            state.SkipWithError("configurations missing");
    }
    gScanMs = total / double(state.iterations());
}
BENCHMARK(BM_ScanProgramFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// Anchor: the same enciphered library files read, deciphered and parsed by pugixml alone.
void BM_ParseLibraryFilesAlone(benchmark::State& state)
{
    ScanFolder& folder = Folder();
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder.folder + "/products"))
        if (entry.path().extension() == ".cdlb" || entry.path().extension() == ".cslb")
            paths.push_back(entry.path().string());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& path : paths) {
            // The bytes are deciphered and then parsed in place, so each pass must read the file
            // again. They are declared before the document to outlive the tree that points into
            // them.
            std::string bytes;
            model::ReadFileBytes(path, bytes);
            model::CryptClass2().Crypt(bytes, bytes, folder.files.fileKey);
            pugi::xml_document document;
            benchmark::DoNotOptimize(base::LoadXmlInPlace(document, bytes).ok);
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    gAnchorMs = total / double(state.iterations());
}
BENCHMARK(BM_ParseLibraryFilesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nGoal: the start-up scan of %d types' default libraries and %d firmware configurations under %.0f ms "
                "(off the GUI thread).\n",
                kTypes, kConfigurations, kGoalMs);
    // A scan mean of 90 ms over an anchor of 60 ms shows as ratio 1.50; when the anchor did not
    // run, the ratio prints as 0.00 instead of dividing by zero.
    std::printf("Scan: first (cold) %.1f ms, mean %.1f ms, %d preset libraries; anchor (pugixml alone on the same "
                "library files) %.1f ms; ratio %.2f.\n",
                gFirstScanMs, gScanMs, gPresetLibraries, gAnchorMs, gAnchorMs > 0 ? gScanMs / gAnchorMs : 0.0);
    benchmark::Shutdown();
    return 0;
}

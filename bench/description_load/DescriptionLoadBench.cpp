// Loading the device descriptions at start-up: "dspobj.xml$" of 30 device types with 2000
// objects each, read, deciphered and parsed into lists, against pugixml alone parsing the same
// plain bytes. Prints the ratio of the two at the end.

#include "base/XmlReading.h"
#include "model/CipherKeys.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Builds one large description in memory, keeps its plain XML and writes an enciphered copy to a
// temporary file. Four benchmarks then work through the same data: the whole load from the file,
// the cipher pass alone, the parse of the plain text into lists, and pugixml alone. TestFiles
// makes the data once, and main calls it before the benchmarks run, so no timing includes
// generating it. The temporary directory must stay until the last benchmark has read from it, so
// main removes it after the run.
constexpr int kDeviceTypes = 30;
constexpr int kObjectsPerType = 2000;

// Everything derives from index, so repeated runs load the same objects. Eight consecutive indices
// share an id and differ in sid, which keeps the pairs distinct within a list, while the kind of
// object cycles with period 5. Index 13 gives id 101, sid 5 and, as 13 % 5 is 3, a float object.
std::unique_ptr<model::ObjectO> MakeObject(int index)
{
    const auto id = static_cast<uint16_t>(100 + index / 8);
    const auto sid = static_cast<uint16_t>(index % 8);
    std::unique_ptr<model::ObjectO> object;
    switch (index % 5) {
    case 0: {
        auto gain = std::make_unique<model::ObjectT<int>>(id, sid);
        gain->dtype = model::DtypeGain;
        gain->min = -800;
        gain->max = 120;
        gain->data = {0, -35, 60};
        object = std::move(gain);
        break;
    }
    case 1: {
        auto value = std::make_unique<model::ObjectT<int>>(id, sid);
        value->data.assign(8, 1000);
        value->data[0] = 63;
        object = std::move(value);
        break;
    }
    case 2: {
        auto quali = std::make_unique<model::ObjectT<int>>(id, sid);
        quali->dtype = model::DtypeQuali;
        quali->data.assign(4, 707);
        object = std::move(quali);
        break;
    }
    case 3: {
        auto level = std::make_unique<model::ObjectT<float>>(id, sid);
        level->min = -120.0f;
        level->data = {-12.5f};
        object = std::move(level);
        break;
    }
    default: {
        auto text = std::make_unique<model::ObjectT<char>>(id, sid);
        text->dtype = model::DtypeString;
        // The longest text, "Channel 1999", has 12 characters and so stays within the 16 asked
        // for.
        text->data = model::StringToFixedBytes("Channel " + std::to_string(index), 16);
        object = std::move(text);
        break;
    }
    }
    object->name = "Parameter " + std::to_string(index);
    object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable | model::ObjectFlag::preset
        | model::ObjectFlag::DSPPROC;
    object->SetChannel(index % 8);
    object->inc_id = 1;
    object->SetFunc(static_cast<uint8_t>(index % 3));
    return object;
}

std::string GeneratedDescription()
{
    model::DeviceObjectMap map;
    map.title = "Generated device descriptions";
    for (int t = 0; t < kDeviceTypes; ++t) {
        model::ObjectList list;
        // Types run from 5000 to 5029, so every list has its own key and a complete load can be
        // recognised by a count of kDeviceTypes.
        list.type = 5000 + t;
        list.name = "Type " + std::to_string(t);
        for (int i = 0; i < kObjectsPerType; ++i)
            list.Add(MakeObject(i));
        map.Add(static_cast<uint32_t>(list.type), std::move(list));
    }
    return model::ToXML(map, -1, true);
}

struct Files {
    std::string plain;
    std::string encipheredPath;
};

const Files& TestFiles()
{
    static const Files files = [] {
        Files made;
        made.plain = GeneratedDescription();
        std::string cipher;
        model::CryptClass2().Crypt(cipher, made.plain, model::CipherKeys{}.systemKey);
        const auto dir = std::filesystem::temp_directory_path() / "sonvard_description_load";
        std::filesystem::create_directories(dir);
        made.encipheredPath = (dir / "dspobj.xml$").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(made.encipheredPath, std::ios::binary).write(cipher.data(), static_cast<std::streamsize>(cipher.size()));
        return made;
    }();
    return files;
}

void BM_LoadEncipheredDescription(benchmark::State& state)
{
    const auto& files = TestFiles();
    const std::string key = model::CipherKeys{}.systemKey;
    model::DeviceObjectMap map;
    for (auto _ : state) {
        std::string bytes;
        model::ReadFileBytes(files.encipheredPath, bytes);
        std::string error;
        // The map is empty when an iteration starts, so a count of 30 can only come from this
        // load. The bytes are given away here, which is why each iteration reads the file again.
        if (model::ReadDescriptionMap(map, std::move(bytes), key, "dspobj.xml$", error) != 0 || map.GetCount() != kDeviceTypes)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(map);
        // Freeing the lists belongs to the end of the program, not to loading.
        state.PauseTiming();
        map.Clear();
        state.ResumeTiming();
    }
    // Counts the plain bytes, as the other three benchmarks do, so that their rates can be
    // compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.plain.size()));
}

void BM_DecipherOnly(benchmark::State& state)
{
    const auto& files = TestFiles();
    const std::string key = model::CipherKeys{}.systemKey;
    model::CryptClass2 cipher;
    std::string out;
    for (auto _ : state) {
        // The same call that enciphered the file, run here on the plain text in memory, so neither
        // file access nor parsing is in the figure.
        cipher.Crypt(out, files.plain, key);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.plain.size()));
}

void BM_ParsePlainIntoLists(benchmark::State& state)
{
    const auto& files = TestFiles();
    model::DeviceObjectMap map;
    for (auto _ : state) {
        model::ParseXML(map, files.plain, -1, nullptr, true);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        // Freed off the clock as in the whole load; it also gives the next parse an empty map.
        map.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.plain.size()));
}

void BM_PugixmlOnlyPlain(benchmark::State& state)
{
    const auto& files = TestFiles();
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a copy of its own, so the shared text stays intact for the next
        // iteration.
        document.load_buffer(files.plain.data(), files.plain.size(), pugi::parse_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.plain.size()));
}

BENCHMARK(BM_LoadEncipheredDescription)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePlainIntoLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlOnlyPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: both sides then measure parsing, not the page faults of
    // fresh memory, whose cost varies with the load of the host.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchsupport::RatioReporter reporter(argc, argv);
    std::printf("description: %d device types x %d objects, %zu bytes\n", kDeviceTypes, kObjectsPerType,
                TestFiles().plain.size());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::PrintFigure("whole load of the enciphered description",
                              reporter.Seconds("BM_LoadEncipheredDescription") * 1e3, "ms", "within 3 times the anchor",
                              "bare pugixml parse of the plain text", reporter.Seconds("BM_PugixmlOnlyPlain") * 1e3);
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "sonvard_description_load");
    benchmark::Shutdown();
    // A missed goal shows only in the printed figures, not in the exit code.
    return 0;
}

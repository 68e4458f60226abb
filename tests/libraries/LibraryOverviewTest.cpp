// The library overview's start-up scan over program folders made for each case and over the
// built program folder: default libraries by user mode and form, old, unreadable and foreign
// libraries, firmware configurations and their keys, the version check and the grid rows.

#include "LibraryData.h"
#include "LibraryTestTypes.h"

#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryOverview.h"
#include "model/CipherKeys.h"
#include "model/CRijndael.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"
#include "shell/ProductTable.h"
#include "support/LogCapture.h"
#include "support/PipeWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

namespace libtests {
namespace {

using libraries::LibraryIndex;
using libraries::LibraryScanContext;

// Both sides take this one key: WriteConfig seals the configurations with it and Scan hands it to
// the scanner. If the two ever differed, each configuration would fail to load and the firmware
// tests would see an empty list.
const std::string kAesKey = model::CipherKeys{}.AesKey();

// The helpers lay out a small program folder below temp, with libraries in products/ and
// configurations in Firmware/, and Scan points the scanner at that same folder. A test writes its
// files first and then scans; what it writes after the scan shows how the index follows changed
// files. gtest builds a new fixture for each test, so no file carries over from one case to the
// next.
class LibraryOverviewTest : public ::testing::Test {
protected:
    std::string LibraryPath(const std::string& product, const std::string& extension) const
    {
        // The product's name appears twice, as folder and as file stem: product P with ".cdlb"
        // gives products/P/P.cdlb.
        return temp.Path() + "/products/" + product + "/" + product + extension;
    }
    void WriteLibrary(const std::string& product, const std::string& extension, const std::string& text)
    {
        // The letter after the dot decides the form: ".cdlb" and ".cslb" are written enciphered,
        // ".dlb" as plain text. A new extension has to keep to this, or the file lands on disk in
        // the wrong form.
        const bool enciphered = extension[1] == 'c';
        WriteAll(LibraryPath(product, extension), enciphered ? Encipher(text) : text);
    }
    std::string PresetLibraryText(int type = kSpeakerType)
    {
        const std::string folder = "products/x";
        // The list found is dereferenced at once, so the type has to be one that TestTypes()
        // describes.
        return model::ToXML(datatool::MakePresetLibrary(*TestTypes().FindList(uint32_t(type)), folder), -1, false);
    }
    // Returns void because ASSERT_TRUE leaves the function with a bare return. A failed encryption
    // therefore ends this helper, not the test that called it; the test goes on without the file
    // and fails at its own checks.
    void WriteConfig(const std::string& name, const std::string& filename, int version, int revision)
    {
        const std::string text = "<Configuration><DSPVersion value=\"3\"/><Filename>" + filename +
                                 "</Filename><FwVersion value=\"" + std::to_string(version) +
                                 "\"/><FwRevision value=\"" + std::to_string(revision) + "\"/></Configuration>";
        std::string sealed;
        ASSERT_TRUE(model::EncryptAesWithKey(sealed, text, kAesKey));
        WriteAll(temp.Path() + "/Firmware/" + name, sealed);
    }
    std::unique_ptr<LibraryIndex> Scan(bool debugMode = false)
    {
        // The catalog and the scanner end with this call while the tests go on using the index, so
        // the index must not lean on either of these local objects.
        const libraries::LibraryCatalog catalog(TestTypes(), TestProducts());
        return libraries::LibraryScanner(catalog, LibraryScanContext{temp.Path(), debugMode, kFileKey, kAesKey})
            .ReadLibraries();
    }

    TempFolder temp;
};

TEST_F(LibraryOverviewTest, DefaultLibrariesAreReadInTheFormOfTheUserMode)
{
    struct Row {
        bool debug;
        bool plain, enciphered;
        bool found;
    };
    // The user mode needs the enciphered file: alone it is found, while a plain file alone is not.
    // The debug mode finds its library with both files there and also with the plain one alone.
    const Row rows[] = {{false, false, true, true}, {false, true, false, false}, {true, true, true, true},
                        {true, false, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.debug) + std::to_string(row.plain) + std::to_string(row.enciphered));
        // Without this, a library from the previous row would still be there, and the second row
        // would find the enciphered file of the first.
        std::filesystem::remove_all(temp.Path() + "/products");
        if (row.plain)
            WriteLibrary(kSpeakerProduct, ".dlb", PresetLibraryText());
        if (row.enciphered)
            WriteLibrary(kSpeakerProduct, ".cdlb", PresetLibraryText());
        // Files for type 99 are never looked at.
        WriteLibrary("Unknown", ".cdlb", PresetLibraryText());
        const auto index = Scan(row.debug);
        EXPECT_EQ(index->HasPresetLibrary(kSpeakerProduct), row.found);
        EXPECT_FALSE(index->HasPresetLibrary("Unknown"));
        // Rows follow the test products, with or without a library: index 1 is the speaker product
        // and, as the later tests use it, index 2 the preset product. The "Unknown" file adds no
        // row.
        ASSERT_EQ(index->Rows().size(), 3u);
        const libraries::LibraryOverviewRow grid = index->Rows()[1];
        EXPECT_EQ(grid.productName, kSpeakerProduct);
        // A missing library shows differently in the two columns: the title is empty, the version
        // is three dashes.
        EXPECT_EQ(grid.presetTitle, row.found ? "Factory" : "");
        EXPECT_EQ(grid.presetVersion, row.found ? "1" : "---");
        EXPECT_EQ(index->Rows()[0].presetVersion, "---");
        EXPECT_EQ(index->Rows()[1].speakerVersion, "---");
    }
}

TEST_F(LibraryOverviewTest, OldUnreadableAndForeignLibrariesAreLeftOutAndReportedApart)
{
    std::string old = PresetLibraryText();
    // An empty intern_version is what makes a library old. 38 is the length of the searched
    // element, 16 for the opening tag, 5 for LIB_A and 17 for the closing tag. Should the
    // generated text stop holding it, find gives npos and replace throws, so the test cannot pass
    // unnoticed on an unchanged text.
    old.replace(old.find("<intern_version>LIB_A</intern_version>"), 38, "<intern_version></intern_version>");
    WriteLibrary(kSpeakerProduct, ".cdlb", old);
    WriteLibrary(kPresetProduct, ".cdlb", "<root><head><intern_version>LIB_A</intern"); // damaged
    // A speaker library whose second list belongs to another product is dropped whole.
    const std::string foreign = PresetLibraryText();
    std::string speakers = foreign;
    // Searching from one past the first match gives the second list. The first keeps its right
    // product name, so a check of the first list alone would let this library through.
    const size_t second = speakers.find("<objectlist>", speakers.find("<objectlist>") + 1);
    speakers.replace(speakers.find("<name>NV-P44</name>", second), 19, "<name>NV-X</name>");
    // Turns the mark of a preset library into that of a speaker library, so that the foreign
    // second list is the reason for the refusal and not the kind of library.
    speakers.replace(speakers.find("LIB_A"), 5, "SPKLIB_A");
    WriteLibrary(kSpeakerProduct, ".cslb", speakers);

    // Has to stand before the scan, since the lines checked below are written while it runs.
    testsupport::LogCapture log(base::LogNote);
    const auto index = Scan();
    EXPECT_FALSE(index->HasPresetLibrary(kSpeakerProduct));
    EXPECT_FALSE(index->HasPresetLibrary(kPresetProduct));
    EXPECT_FALSE(index->HasSpeakerLibrary(kSpeakerProduct));
    EXPECT_EQ(index->OldPresetLibraries(), 1) << "a damaged file is no old library";
    // The whole list is compared, so order and number count: old libraries come first, then
    // unreadable ones. The foreign speaker library adds no message for the user.
    EXPECT_EQ(index->Messages(),
              (std::vector<base::UserText>{
                  base::UserText("Please import old Preset Library for 1 Devices, Check Message Logging for detail!"),
                  base::UserText(
                      "Could not read the default Preset Library of 1 Devices, Check Message Logging for detail!")}));
    EXPECT_TRUE(log.Contains("Old Preset Library,Device: NV-P44"));
    EXPECT_TRUE(log.Contains("ScanDefaultLibraries: Error on reading Preset Library: Name NV-P44"));
}

TEST_F(LibraryOverviewTest, ListsWithoutNameAreNamedFromTheirRecordAndBuiltOnFirstUse)
{
    // The first list's comment has a path as its second field, and C:\presets\d.prs gives the name
    // "d". The second has a bare "2" and no device info, so it falls back to "notset" and to the
    // type of the product. Its one object, 26/10, brings the value 7.
    const std::string lists =
        "<objectlist><head><deviceinfo><type>120</type><name>NV-P44</name></deviceinfo>"
        "<comment>1,C:\\presets\\d.prs,x</comment></head></objectlist>"
        "<objectlist><head><comment>2</comment></head><body><object id=\"26\" sid=\"10\" dtype=\"int\">"
        "<count>1</count><initial><int>7</int></initial></object></body></objectlist>";
    WriteLibrary(kSpeakerProduct, ".cdlb",
                 "<root><head><title>T</title><version>3</version><intern_version>LIB_A</intern_version></head>" +
                     lists + "</root>");
    WriteLibrary(kPresetProduct, ".cdlb", "<root><head><intern_version>LIB_A</intern_version></head></root>");
    const auto index = Scan();
    ASSERT_TRUE(index->HasPresetLibrary(kPresetProduct)) << "a library without lists is accepted";
    EXPECT_EQ(index->FindPresetLibrary(kPresetProduct)->GetCount(), 0);

    // Handlers look the library up from their own threads; it is built once.
    std::vector<std::shared_ptr<const model::DeviceObjectMap>> found(6);
    std::vector<std::thread> threads;
    // The index i is captured by value because the loop changes it while earlier threads may still
    // be running; found is shared by reference.
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = index->FindPresetLibrary(kSpeakerProduct); });
    // The slots may be read only after every thread has ended.
    for (auto& thread : threads)
        thread.join();
    // Shared pointers are ordered by the object they point to, so one element in the set means
    // that all six threads got the same built library and not equal copies.
    EXPECT_EQ(std::set<std::shared_ptr<const model::DeviceObjectMap>>(found.begin(), found.end()).size(), 1u);
    const model::DeviceObjectMap& library = *found[0];
    ASSERT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library[0].listname, "d");
    EXPECT_EQ(library[1].listname, "notset");
    EXPECT_EQ(library[1].type, kSpeakerType) << "a list without device info is the type's";
    // The object is looked up by key as its base type; the cast gives null if it was not built as
    // an int object, which the next check catches.
    const auto* gain = dynamic_cast<const model::ObjectT<int>*>(library[1].FindObject(model::Obj(26, 10).Key()));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->data, std::vector<int>{7});
    EXPECT_TRUE(gain->IsDirty());
    // Object 26/11 is in the list although the file does not mention it, but it is not dirty. The
    // flag thus tells values taken from the file apart from those the list merely has.
    EXPECT_FALSE(library[1].FindObject(model::Obj(26, 11).Key())->IsDirty());
}

// The scan keeps no library text: a library is read from its file on first use, and again
// whenever the file changed. Whatever the file holds then gives the head, the lists' names and
// the objects together; a library taken before stays whole for the one who holds it.
TEST_F(LibraryOverviewTest, ALibraryChangedAfterTheScanIsTakenAsItIsNowHeadAndListsTogether)
{
    WriteLibrary(kSpeakerProduct, ".cdlb", PresetLibraryText());
    WriteLibrary(kPresetProduct, ".cdlb", PresetLibraryText(kPresetType));
    const auto index = Scan();
    ASSERT_TRUE(index->HasPresetLibrary(kSpeakerProduct));
    // This pointer is held across the rewriting of the file below, to show that a later reading
    // makes a new library instead of changing this one.
    const auto before = index->FindPresetLibrary(kSpeakerProduct);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->GetCount(), 4);

    // Stored again under the same name (as the dialog's default store writes it): another title,
    // version and count of lists, and other slot names.
    model::DeviceObjectMap stored = datatool::MakePresetLibrary(*TestTypes().FindList(uint32_t(kSpeakerType)), "p");
    stored.title = "Tour";
    stored.version = "9";
    // Takes the count from the four lists of the first reading to three, so old and new readings
    // can be told apart by number as well as by title.
    stored.Remove(stored.GetCount() - 1);
    stored[1].listname = "Opening";
    WriteLibrary(kSpeakerProduct, ".cdlb", model::ToXML(stored, -1, false));
    std::filesystem::remove(LibraryPath(kPresetProduct, ".cdlb"));
    WriteLibrary(kPresetProduct, ".cslb", PresetLibraryText(kPresetType)); // a type without speakers: no entry

    EXPECT_EQ(index->Rows()[1].presetTitle, "Tour") << "the grid shows the file as it is";
    EXPECT_EQ(index->Rows()[1].presetVersion, "9");
    device::DeviceInfo info;
    // The id must not be 0, since a device with id 0 is rated 0 throughout, as the rating test
    // below shows.
    info.devid = 1;
    info.DevName = kSpeakerProduct;
    info.LibName = "Tour";
    info.Version = 9;
    // The device carries the new title and version, so 1 (the same as shipped) proves that the
    // rating uses the file as it is now. Against the scanned "Factory", version 1, it would be 2.
    EXPECT_EQ(index->CheckVersion(info).preset, 1) << "rated as stored";
    const auto now = index->FindPresetLibrary(kSpeakerProduct);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->title, "Tour");
    EXPECT_EQ(now->version, "9");
    ASSERT_EQ(now->GetCount(), 3);
    EXPECT_EQ((*now)[1].listname, "Opening");
    EXPECT_EQ(before->GetCount(), 4) << "the earlier reading is untouched";
    EXPECT_EQ(before->title, "Factory");
    // Compares the pointers, not the contents: a second reading of the same file would give an
    // equal library at another address and fail here.
    EXPECT_EQ(index->FindPresetLibrary(kSpeakerProduct), now) << "an unchanged file is not read again";

    EXPECT_FALSE(index->HasPresetLibrary(kPresetProduct)) << "a removed file holds no library";
    EXPECT_EQ(index->FindPresetLibrary(kPresetProduct), nullptr);
    EXPECT_EQ(index->Rows()[2].presetVersion, "---");
    // A file that is there again, or was not there at the start, is taken when it is used.
    WriteLibrary(kPresetProduct, ".cdlb", PresetLibraryText(kPresetType));
    EXPECT_TRUE(index->HasPresetLibrary(kPresetProduct));
    // A file that is no library of the product any more gives none, not a wrong one.
    WriteLibrary(kSpeakerProduct, ".cdlb", PresetLibraryText(kPresetType));
    EXPECT_EQ(index->FindPresetLibrary(kSpeakerProduct), nullptr);
    EXPECT_FALSE(index->HasPresetLibrary(kSpeakerProduct));
}

TEST_F(LibraryOverviewTest, FirmwareConfigurationsAreKeyedByTheirFilesUpperCaseTitle)
{
    // Traced in name order: a.cfg enters NV-P44 as 1.4, b.CFG has the same title once upper-cased
    // and replaces it with 1.6, and c.cfg with 2.9 is left out although its numbers are higher.
    // The extension is accepted in either case.
    WriteConfig("a.cfg", "NV-P44.bin", 1, 4);
    WriteConfig("b.CFG", "nv-p44.bin", 1, 6); // same version, higher revision: replaces
    WriteConfig("c.cfg", "NV-P44.bin", 2, 9); // other version: the first stays
    // The key is the bare title, without folder and extension and in upper case: sub\Abc.bin
    // becomes ABC.
    WriteConfig("d.cfg", "sub\\Abc.bin", 3, 1);
    WriteAll(temp.Path() + "/Firmware/e.cfg", "not enciphered at all");
    WriteAll(temp.Path() + "/Firmware/notes.txt", "x");
    testsupport::LogCapture log(base::LogWarning);
    const auto index = Scan();
    ASSERT_EQ(index->Firmware().size(), 2u);
    const libraries::FirmwareInfo* p44 = index->FindFirmware("NV-P44");
    ASSERT_NE(p44, nullptr);
    EXPECT_EQ(p44->configFile, "b.CFG");
    EXPECT_EQ(p44->FwRevision, 6);
    // Each further file for a device warns once, whether it replaces the entry (b.CFG) or not
    // (c.cfg), which makes two.
    EXPECT_EQ(log.Count("LibraryInfoC::ScanFirmware: WARN: more than one firmware for a device: NV-P44"), 2);
    EXPECT_TRUE(log.Contains("LibraryInfoC::ScanFirmware: Error loading file=" + temp.Path() + "/Firmware/e.cfg"));
    EXPECT_NE(index->FindFirmware("ABC"), nullptr);
    EXPECT_EQ(index->FindFirmware("abc"), nullptr) << "keys are looked up exactly";
    EXPECT_EQ(index->FindFirmware("nv-p44"), nullptr);
    // Version and revision are joined by a dot, here 1 and 6 from b.CFG.
    EXPECT_EQ(index->Rows()[1].firmware, "NV-P44 V1.6");
    EXPECT_EQ(index->Rows()[2].firmware, "--------");

    // Only the first 200 configurations by name are read.
    std::filesystem::remove_all(temp.Path() + "/Firmware");
    // Starting at 1000 keeps all numbers at four digits, so the order by name is the order by
    // number. The files run from f1000 to f1200; the last one, with IMG200, is number 201 and
    // falls outside the limit.
    for (int i = 0; i < 201; ++i)
        WriteConfig("f" + std::to_string(1000 + i) + ".cfg", "IMG" + std::to_string(i) + ".bin", 1, 0);
    const auto many = Scan();
    EXPECT_EQ(many->Firmware().size(), 200u);
    EXPECT_EQ(many->FindFirmware("IMG200"), nullptr);
    EXPECT_NE(many->FindFirmware("IMG199"), nullptr);

    // A missing folder is no error: the scan ends normally with an empty list.
    std::filesystem::remove_all(temp.Path() + "/Firmware");
    EXPECT_TRUE(Scan()->Firmware().empty());
}

TEST_F(LibraryOverviewTest, DevicesAreRatedAgainstWhatTheProgramShips)
{
    // The version is text and its leading digits count: "12abc" matches a device that reports 12.
    // The library has no lists, which does not matter for the rating.
    WriteLibrary(kSpeakerProduct, ".cdlb",
                 "<root><head><title>Factory</title><version>12abc</version><intern_version>LIB_A</intern_version>"
                 "</head></root>");
    WriteConfig("p44.cfg", "NV-P44.bin", 2, 5);
    WriteConfig("old.cfg", "LEGACY.bin", 2, 5);
    const auto index = Scan();
    // The expected states stand in the order preset, speaker, firmware. In these rows 0 means
    // there is nothing to compare with, 1 the same as shipped and 2 different. No speaker library
    // is written, so the middle one stays 0.
    struct Row {
        const char* what;
        int devid, type;
        const char* name;
        const char* libName;
        int libVersion, hw, sw;
        libraries::VersionStates states;
    };
    // The hardware number counts differently by type: hardware 3 against the shipped version 2
    // still gives 1 for the speaker type, but 2 for type 50. For the speaker type it is the
    // revision that decides, 4 against 5 giving 2.
    const Row rows[] = {
        {"invalid device", 0, kSpeakerType, "NV-P44", "Factory", 12, 2, 5, {0, 0, 0}},
        {"current", 3, kSpeakerType, "nv-p44", "Factory", 12, 2, 5, {1, 0, 1}},
        {"newer hardware, same revision", 3, kSpeakerType, "NV-P44", "Factory", 12, 3, 5, {1, 0, 1}},
        {"other library name", 3, kSpeakerType, "NV-P44", "Other", 12, 2, 4, {2, 0, 2}},
        {"other library version", 3, kSpeakerType, "NV-P44", "Factory", 11, 2, 5, {2, 0, 1}},
        {"found by its name below type 100", 3, 50, "LEGACY", "", 0, 3, 5, {0, 0, 2}},
        {"found by its upper-cased name", 3, 50, "legacy", "", 0, 2, 5, {0, 0, 1}},
        {"nothing shipped", 3, 50, "NONE", "", 0, 2, 5, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        device::DeviceInfo info;
        info.devid = row.devid;
        info.Type = row.type;
        // Type 50 gets a product name without a library, so its preset state stays 0 and the row
        // shows the firmware lookup alone.
        info.DevName = row.type == kSpeakerType ? kSpeakerProduct : "X";
        info.Name = row.name;
        info.LibName = row.libName;
        info.Version = row.libVersion;
        info.HwVersion = row.hw;
        info.SwVersion = row.sw;
        const libraries::VersionStates states = index->CheckVersion(info);
        EXPECT_EQ(states.preset, row.states.preset) << row.what;
        EXPECT_EQ(states.speaker, row.states.speaker) << row.what;
        EXPECT_EQ(states.firmware, row.states.firmware) << row.what;
    }
}

// A folder or a pipe named like a configuration is skipped at once; the scan goes on.
TEST_F(LibraryOverviewTest, AFolderOrAPipeNamedLikeAConfigurationIsSkipped)
{
    // Sound configurations stand before and after the folder and the pipe by name, so finding both
    // shows that the scan got past the two.
    WriteConfig("a.cfg", "NV-P44.bin", 2, 5);
    std::filesystem::create_directories(temp.Path() + "/Firmware/b.cfg");
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody writes
    // here. A scan that opened it that way would hang the start-up.
    testsupport::PipeWatch pipe(temp.Path() + "/Firmware/c.cfg");
    ASSERT_TRUE(pipe.IsMade());
    WriteConfig("d.cfg", "NV-P12.bin", 1, 3);
    testsupport::LogCapture log(base::LogWarning);
    const auto index = Scan();
    EXPECT_FALSE(pipe.ReaderWaited());
    EXPECT_TRUE(log.Contains("LibraryInfoC::ScanFirmware: Error loading file=" + temp.Path() + "/Firmware/c.cfg"));
    ASSERT_EQ(index->Firmware().size(), 2u);
    EXPECT_EQ(index->Rows()[1].firmware, "NV-P44 V2.5");
    EXPECT_EQ(index->Rows()[2].firmware, "NV-P12 V1.3");
}

// A type whose description name is in lower case: the grid looks the name up as it is and finds
// nothing, a firmware run upper-cases it, and the version check goes on with the device's name.
TEST_F(LibraryOverviewTest, ADescriptionNameInLowerCaseIsFoundOnlyWhereTheKeyIsUpperCased)
{
    // The test needs a map of its own to rename the type in, and builds its own catalog and
    // scanner from it, because Scan() takes its types from TestTypes().
    model::DeviceObjectMap types = TestTypes();
    types.FindList(uint32_t(kPresetType))->name = "nv-p12";
    WriteConfig("p12.cfg", "NV-P12.bin", 1, 4);
    const libraries::LibraryCatalog catalog(types, TestProducts());
    const auto index = libraries::LibraryScanner(catalog, LibraryScanContext{temp.Path(), false, kFileKey, kAesKey})
                           .ReadLibraries();
    // The grid looks for "nv-p12" as it stands, while the configuration is kept under "NV-P12"; a
    // failed lookup shows as eight dashes.
    EXPECT_EQ(index->Rows()[2].firmware, "--------");
    ASSERT_NE(index->FindFirmwareOfType(kPresetType), nullptr);
    EXPECT_EQ(index->FindFirmwareOfType(kPresetType)->configFile, "p12.cfg");
    EXPECT_EQ(index->FindFirmwareOfType(99), nullptr);

    struct Row {
        const char* name;
        int hw, sw;
        int state;
    };
    // The device's own name is upper-cased before the lookup, so both spellings are found. For
    // this type the hardware number counts: 2 against the shipped 1 gives state 2. A name that
    // nothing is shipped for gives 0.
    const Row rows[] = {{"NV-P12", 1, 4, 1}, {"nv-p12", 1, 4, 1}, {"NV-P12", 2, 4, 2}, {"OTHER", 1, 4, 0}};
    for (const Row& row : rows) {
        device::DeviceInfo info;
        info.devid = 5;
        info.Type = kPresetType;
        info.DevName = kPresetProduct;
        info.Name = row.name;
        info.HwVersion = row.hw;
        info.SwVersion = row.sw;
        EXPECT_EQ(index->CheckVersion(info).firmware, row.state) << row.name << " " << row.hw;
    }
}

// Reads the data folder of the build instead of a temporary one, so that folder has to be built
// first. It guards the shipped files themselves: a default library or firmware missing for a
// listed product fails here.
TEST(LibraryOverviewProgramFolderTest, TheShippedFolderHoldsEveryTypesDefaultsAndFirmware)
{
    const std::string folder = SONVARD_BINARY_DIR "/data";
    std::string bytes, error;
    model::DeviceObjectMap types;
    ASSERT_TRUE(model::ReadFileBytes(folder + "/dspobj.xml$", bytes));
    const model::CipherKeys keys;
    // The reader returns 0 on success; any other result stops the test, with the error text as its
    // message.
    ASSERT_EQ(model::ReadDescriptionMap(types, bytes, keys.systemKey, "dspobj.xml$", error), 0) << error;
    shell::PRODUCTNAMES table;
    ASSERT_TRUE(model::ReadFileBytes(folder + "/productname2.xml", bytes));
    ASSERT_TRUE(table.FromXml(bytes, error));
    std::vector<libraries::ProductEntry> products;
    for (const auto& product : table.products)
        products.push_back({product.ProductName, product.Type});
    const libraries::LibraryCatalog catalog(types, products);

    libraries::LibraryOverview overview;
    EXPECT_EQ(overview.FindPresetLibrary("NV-P44"), nullptr) << "nothing before the scan";
    // The scan runs on a thread of its own, and the lambda refers to locals of this test, so the
    // thread must be joined before they go and before the index is fetched.
    std::thread worker([&] {
        overview.ReadLibraries(catalog, {folder, false, keys.GuiFilesKey("Nordvik Audio Systems"), keys.AesKey()});
    });
    worker.join();
    const auto index = overview.Index();
    ASSERT_TRUE(index);
    // No message means that no shipped library was found old or unreadable.
    EXPECT_TRUE(index->Messages().empty());
    for (const libraries::LibraryOverviewRow& row : index->Rows()) {
        SCOPED_TRACE(row.productName);
        // What must be there is worked out from the type's own description and not listed here: a
        // value above 0 at 5/4 calls for presets, one at 5/5 for speakers. The comparison goes
        // both ways, so a library too many fails just like a missing one.
        const bool presets = catalog.FirstValueOr(row.type, 5, 4, 0) > 0 && row.type != 99;
        const bool speakers = libraries::IsSpeakerLibraryType(row.type) &&
                              catalog.FirstValueOr(row.type, 5, 5, 0) > 0;
        EXPECT_EQ(index->HasPresetLibrary(row.productName), presets);
        EXPECT_EQ(index->HasSpeakerLibrary(row.productName), speakers);
        if (speakers) {
            // Each speaker slot holds a loudspeaker's settings of output 0, as speaker objects.
            const auto library = index->FindSpeakerLibrary(row.productName);
            ASSERT_TRUE(library);
            ASSERT_GT(library->GetCount(), 0);
            for (const model::ObjectO& object : (*library)[0])
                if (object.IsDirty()) {
                    EXPECT_TRUE(object.HasAny(model::ObjectFlag::SPKLIB) && object.GetChannel() == 0) << object.Key();
                }
            // The loop above passes if no object is dirty at all. These five settings have to be
            // dirty, so an empty first slot is caught.
            const std::pair<int, int> settings[] = {{26, 10}, {24, 14}, {60, 11}, {60, 15}, {80, 16}};
            for (const auto& [id, sid] : settings) {
                const model::ObjectO* object = (*library)[0].FindObject(model::Obj(uint16_t(id), uint16_t(sid)).Key());
                EXPECT_TRUE(object && object->IsDirty()) << id << "," << sid;
            }
        }
        // The release of the product's type: named after the type's description, which products
        // of one type share.
        const model::ObjectList* description = types.FindList(uint32_t(row.type));
        ASSERT_NE(description, nullptr);
        // Position 0 means that the text starts with the name and " V". The dashes of a type
        // without firmware give npos and fail.
        EXPECT_EQ(row.firmware.find(description->name + " V"), 0u) << row.firmware;
    }
    // The same call that gave null before the scan now finds the library through the overview
    // itself.
    const auto p44 = overview.FindPresetLibrary("NV-P44");
    ASSERT_NE(p44, nullptr);
    EXPECT_EQ(p44->title, "Factory");
    EXPECT_EQ((*p44)[1].listname, "Flat");
}

} // namespace
} // namespace libtests

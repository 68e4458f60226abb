// The library mixer's logic over the two test types (NV-P44: slots 0 to 3, speakers 4 and 5;
// NV-P12: slots 0 to 2, no speakers): selectors, templates, type changes, imports and device
// reads as a table of loadings; then drops, defaults, clearing, renaming and the export, whose
// file reads back equal.

#include "LibraryTestTypes.h"

#include "libraries/MixerEditor.h"
#include "libraries/MixerLoader.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace libtests {
namespace {

using libraries::MixerKind;
using model::Obj;

constexpr MixerKind kPresets = MixerKind::Preset;
constexpr MixerKind kSpeakers = MixerKind::Speaker;

// A missing object, one of another type and one without data all end in the same sentinel, because
// the dynamic_cast of a null pointer is null as well. An empty slot can therefore be read like a
// filled one.
int Gain(const model::ObjectList& list)
{
    const auto* object = dynamic_cast<const model::ObjectT<int>*>(list.FindObject(Obj(26, 10).Key()));
    return object && !object->data.empty() ? object->data.front() : -12345;
}

// Reads the shown rows and not the object lists, so a test can tell a stale table from a wrong
// slot. An empty slot has the name "".
std::vector<std::string> Names(const libraries::MixerLibrary& library)
{
    std::vector<std::string> names;
    for (const auto& row : library.rows)
        names.push_back(row.name);
    return names;
}

// Each test starts with both tabs on the templates of their first type. Tests act through the
// loader and the editor and then compare rows, slots and the recorded dialogs.
class LibraryMixerTest : public ::testing::Test {
protected:
    LibraryMixerTest()
    {
        auto products = TestProducts();
        products.push_back({"Ghost", 130}); // a product without description
        // The order counts: the types are chosen from the catalog, and the new libraries are laid
        // out for the type selected among them.
        mixer.SetCatalog(std::make_unique<libraries::LibraryCatalog>(TestTypes(), products));
        mixer.FillLibMixerTypes({true, false, false, {}});
        mixer.Loader().NewLibMixerLibs(kPresets);
        mixer.Loader().NewLibMixerLibs(kSpeakers);
    }

    libraries::MixerTab& Tab(MixerKind kind) { return mixer.Tab(kind); }

    // A library document: one list per record of the product's type, each with gain 10 + its
    // number, named "n<number>".
    static std::string Library(const std::vector<std::string>& records, int type = kSpeakerType,
                               const char* product = kSpeakerProduct, const char* tag = "LIB_A")
    {
        std::string lists;
        for (const std::string& record : records) {
            // atoi stops at the comma, so "2,b,x" gives number 2, name "n2" and gain 12. An empty
            // record gives 0, hence "n0" and gain 10, but its list carries an empty comment, which
            // is the case of a missing slot record.
            const int number = std::atoi(record.c_str());
            lists += "<objectlist><head><deviceinfo><type>" + std::to_string(type) + "</type><name>" + product +
                     "</name></deviceinfo><comment>" + record + "</comment><name>n" + std::to_string(number) +
                     "</name></head><body><object id=\"26\" sid=\"10\" dtype=\"int\"><count>1</count><initial><int>" +
                     std::to_string(10 + number) + "</int></initial></object><object id=\"4\" sid=\"0\" dtype=\"int\">"
                     "<count>1</count><initial><int>1</int></initial></object></body></objectlist>";
        }
        // The tag tells the kind of library: the preset tests keep the default "LIB_A", the
        // speaker tests pass "SPKLIB_A".
        return std::string("<root><head><title>Lib</title><version>5</version><comment>c</comment><intern_version>") +
               tag + "</intern_version></head>" + lists + "</root>";
    }

    // A single file of the type (objects of the rule dirty) with its gain.
    std::string SingleFile(const std::string& name, int gain, bool setting = false, int type = kSpeakerType,
                           const char* product = kSpeakerProduct)
    {
        // Works on a copy, so the flags and the gain set below do not reach the shared test types.
        model::ObjectList list = *TestTypes().FindList(uint32_t(type));
        list.name = product;
        // The flag is set or cleared on each object, so only the wanted group is dirty: system
        // parameters for a device setting, preset and speaker objects otherwise. ToXML below is
        // given the same flag.
        for (model::ObjectO& object : list)
            object.SetFlag(model::ObjectFlag::dirty,
                           object.HasAny(setting ? model::ObjectFlag::issysparam
                                                 : model::ObjectFlag::preset | model::ObjectFlag::SPKLIB));
        // The result is used unchecked, so the type passed in must describe object 26/10 as an
        // int.
        list.FindObjectT<int>(Obj(26, 10).Key())->data = {gain};
        const std::string path = temp.File(name);
        WriteAll(path, model::ToXML(list, model::ObjectFlag::dirty, false, false));
        return path;
    }

    // The members stand in this order because the mixer is built with the dialogs and a callback
    // reading debug through this. Declared last, it is built after them and destroyed before them.
    RecordedMixerDialogs dialogs;
    bool debug = true;
    TempFolder temp;
    libraries::LibraryMixer mixer{{dialogs, [this] { return libraries::FileForm{kFileKey, debug}; }, "/prog"}};
};

TEST_F(LibraryMixerTest, OpeningGivesTemplatesOfTheFirstTypes)
{
    ASSERT_EQ(Tab(kPresets).types.size(), 3u) << "\"Unknown\" is not offered";
    ASSERT_EQ(Tab(kSpeakers).types.size(), 1u) << "a type without speakers is not offered";
    EXPECT_EQ(Tab(kPresets).mainTypeName, kSpeakerProduct);
    EXPECT_TRUE(dialogs.questions.empty()) << "empty libraries: nothing to ask";
    const auto& main = Tab(kPresets).main;
    // NV-P44 has the slots 0 to 3, so the templates already fill four entries and four rows before
    // anything is loaded.
    ASSERT_EQ(main.entries.GetCount(), 4);
    ASSERT_EQ(main.rows.size(), 4u);
    EXPECT_EQ(main.rows[3].number, 3);
    EXPECT_EQ(main.info.name, "PresetLib");
    EXPECT_EQ(Tab(kPresets).aux.entries.GetCount(), 4);
    EXPECT_EQ(Tab(kSpeakers).main.rows[0].number, 4) << "speakers are numbered after the presets";
    // A type without description answers -1, which cannot be mistaken for a type with 0 presets.
    EXPECT_EQ(mixer.GetTypePresetCount(999), -1);

    // Rights decide the types; without any there are none, and no slots.
    mixer.FillLibMixerTypes({false, false, false, {}});
    EXPECT_TRUE(Tab(kPresets).types.empty());
    mixer.FillLibMixerTypes({false, false, true, [](const std::string& name) { return name == "NV-P12"; }});
    // The predicate accepts only NV-P12, so one preset type is left. The speaker tab still offers
    // one type, although NV-P12 has no speakers.
    ASSERT_EQ(Tab(kPresets).types.size(), 1u);
    EXPECT_EQ(Tab(kSpeakers).types.size(), 1u);
}

// Reads the slots themselves, the counterpart of Names. Comparing both shows whether the table and
// the object lists agree after a loading.
std::vector<int> Gains(const libraries::MixerLibrary& library)
{
    std::vector<int> gains;
    for (int i = 0; i < library.entries.GetCount(); ++i)
        gains.push_back(Gain(library.entries[i]));
    return gains;
}

// The rows share one mixer and build on each other, so their order matters. The three refused
// documents after the first row, for example, expect n0 and n2 of that row to be still there.
TEST_F(LibraryMixerTest, LoadingsAsATable)
{
    // Must equal the value Gain returns for a missing object.
    constexpr int E = -12345; // an empty slot
    // In a row, empty gains mean that the slots are not compared, a null message that no
    // exclamation may appear, and a null logged text that the log is not looked at.
    struct Row {
        const char* what;
        MixerKind kind;
        bool main;
        std::string text;
        int result;
        const char* mainType;           // main type afterwards
        std::vector<std::string> names; // rows of the target afterwards
        std::vector<int> gains;         // slots of the target afterwards
        const char* message;
        const char* logged = nullptr;
    };
    const std::string own = Library({"0,a", "2,b,x"});
    std::string twoTypes = Library({"1,a"});
    // The last 7 characters are "</root>". They give way to a second list of type 110 and a new
    // closing tag. That list has no name, so its row 3 is expected to show "NoName".
    twoTypes.replace(twoTypes.size() - 7, 7,
                     "<objectlist><head><deviceinfo><type>110</type><name>NV-P12</name></deviceinfo>"
                     "<comment>3,b</comment></head></objectlist></root>");
    // A refusal by product, description or syntax leaves the old library alone, while a bad slot
    // record is met only after the old content is gone. With "1,a", "4,b", "2,c" slot 1 gets gain
    // 11, 4 lies outside 0 to 3 and ends the loading, and slot 2 is never filled. The names stay
    // blank even for slot 1. For speakers the first number is 4, so 5 lands in row 1 and 3 is
    // outside.
    const Row rows[] = {
        {"own type into main", kPresets, true, own, 0, "NV-P44", {"n0", "", "n2", ""}, {10, E, 12, E}, nullptr},
        {"unknown product", kPresets, true, Library({"1,a"}, 120, "NV-X"), -2, "NV-P44", {"n0", "", "n2", ""},
         {10, E, 12, E}, "Preset Library of unknown device Type"},
        {"no description", kPresets, true, Library({"1,a"}, 130, "Ghost"), -3, "NV-P44", {"n0", "", "n2", ""},
         {10, E, 12, E}, "The device type of the library has no description"},
        {"not a library", kPresets, true, "<root><objectlist>", -1, "NV-P44", {"n0", "", "n2", ""}, {10, E, 12, E},
         "Error importing Preset Library"},
        {"lists of two types are taken, the other type logged", kPresets, true, twoTypes, 0, "NV-P44",
         {"", "n1", "", "NoName"}, {}, nullptr, "Sonvard3::ImportPresetLibMixerCB:Incompatible Preset type: 110Preset: 1"},
        {"a slot beyond the type stops, the slots before stay", kPresets, true, Library({"1,a", "4,b", "2,c"}), -1,
         "NV-P44", {"", "", "", ""}, {E, 11, E, E}, "A slot number of the library lies outside the slots of its type"},
        {"a slot without record stops", kPresets, true, Library({"2,a", ""}), -2, "NV-P44", {"", "", "", ""},
         {E, E, 12, E}, "A slot of the library has no slot record"},
        {"own type into aux", kPresets, false, own, 0, "NV-P44", {"n0", "", "n2", ""}, {10, E, 12, E}, nullptr},
        {"another type into aux leaves it empty", kPresets, false, Library({"1,a"}, kPresetType, kPresetProduct), -2,
         "NV-P44", {"", "", "", ""}, {E, E, E, E},
         "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library"},
        {"another type into main switches the type", kPresets, true, Library({"1,a"}, kPresetType, kPresetProduct), 0,
         "NV-P12", {"", "n1", ""}, {E, 11, E}, nullptr},
        {"speakers: 4 is the first", kSpeakers, true, Library({"5,s"}, kSpeakerType, kSpeakerProduct, "SPKLIB_A"), 0,
         "NV-P44", {"", "n5"}, {E, 15}, nullptr},
        {"speakers: 3 is a preset", kSpeakers, true, Library({"3,s"}, kSpeakerType, kSpeakerProduct, "SPKLIB_A"), -1,
         "NV-P44", {"", ""}, {E, E}, "A slot number of the library lies outside the slots of its type"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The recorder outlives the row, so without this the exclamations of earlier rows would
        // count in the exact comparison below.
        dialogs.Clear();
        testsupport::LogCapture log(base::LogNote);
        EXPECT_EQ(mixer.Loader().ImportLibraryText(row.kind, row.text, row.main), row.result);
        const libraries::MixerTab& tab = Tab(row.kind);
        EXPECT_EQ(tab.mainTypeName, row.mainType);
        const libraries::MixerLibrary& target = row.main ? tab.main : tab.aux;
        EXPECT_EQ(Names(target), row.names);
        if (!row.gains.empty()) {
            EXPECT_EQ(Gains(target), row.gains);
        }
        if (row.message) {
            // Comparing the whole vector demands exactly one exclamation, not just that the text
            // is among them.
            EXPECT_EQ(dialogs.exclamations, std::vector<std::string>{row.message});
        } else {
            EXPECT_TRUE(dialogs.exclamations.empty());
        }
        if (row.logged) {
            EXPECT_TRUE(log.Contains(row.logged));
        }
    }
    // The switch to NV-P12 left the auxiliary library with NV-P12's templates and its selector there.
    EXPECT_EQ(Tab(kPresets).aux.entries.GetCount(), 3);
    EXPECT_EQ(Tab(kPresets).types[size_t(Tab(kPresets).selectedType)].ProductName, "NV-P12");
    // The title of the imported document became the library name. The speaker imports that
    // followed belong to the other tab and leave it alone.
    EXPECT_EQ(Tab(kPresets).main.info.name, "Lib");
}

// The descriptions of the test types and, as the unknown type (99), a copy of the NV-P44's.
const model::DeviceObjectMap& TypesWithTheUnknownType()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for each caller.
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap all = TestTypes();
        model::ObjectList unknown = *all.FindList(uint32_t(kSpeakerType));
        // The list's own type has to agree with the key 99 under which it is added.
        unknown.type = 99;
        all.Add(99, std::move(unknown));
        return all;
    }();
    return types;
}

// A library stored while its product had the unknown type of the same objects opens as the
// product's, its entries of the product's type; one stored under another type than its product's
// stays of an unknown type.
TEST_F(LibraryMixerTest, ALibraryOfTheUnknownTypeOpensAsItsProducts)
{
    constexpr int E = -12345; // an empty slot
    // The fixture has already filled the tabs from its own catalog, so after the exchange the
    // types and the libraries are set up again in the same order.
    mixer.SetCatalog(std::make_unique<libraries::LibraryCatalog>(TypesWithTheUnknownType(), TestProducts()));
    mixer.FillLibMixerTypes({true, false, false, {}});
    mixer.Loader().NewLibMixerLibs(kPresets);
    ASSERT_EQ(mixer.Loader().ImportLibraryText(kPresets, Library({"0,a", "2,b"}, 99, kSpeakerProduct), true), 0);
    const libraries::MixerTab& tab = Tab(kPresets);
    EXPECT_EQ(tab.mainTypeName, kSpeakerProduct);
    EXPECT_EQ(tab.mainType, kSpeakerType);
    EXPECT_EQ(Gains(tab.main), (std::vector<int>{10, E, 12, E}));
    // Not only the tab but also each stored list must change from 99 to the product's type. The
    // first entry stands for them here.
    EXPECT_EQ(tab.main.entries[0].GetType(), kSpeakerType);
    EXPECT_TRUE(dialogs.exclamations.empty());

    // 98 is neither the product's type nor the type 99 that shares its objects, so naming a known
    // product does not help.
    EXPECT_EQ(mixer.Loader().ImportLibraryText(kPresets, Library({"1,a"}, 98, kSpeakerProduct), true), -2);
    EXPECT_EQ(dialogs.exclamations, std::vector<std::string>{"Preset Library of unknown device Type"});
}

TEST_F(LibraryMixerTest, TypeChangeAsksOnlyWhenALibraryHoldsSomething)
{
    libraries::MixerTab& tab = Tab(kPresets);
    // Stands for the user's choice in the selector. NewLibMixerLibs reads the index and lays out
    // the libraries for that type, here NV-P12 with three slots.
    tab.selectedType = 1;
    EXPECT_TRUE(mixer.Loader().NewLibMixerLibs(kPresets));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(tab.main.entries.GetCount(), 3);

    // One filled slot is enough to make the next type change ask.
    ASSERT_EQ(mixer.Editor().ReadPresetFileForLib(SingleFile("p.prs", 7, false, kPresetType, kPresetProduct), 1), 0);
    tab.selectedType = 0;
    dialogs.answers = {false};
    EXPECT_FALSE(mixer.Loader().NewLibMixerLibs(kPresets));
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(tab.selectedType, 1) << "the selector goes back to the type kept";
    EXPECT_EQ(tab.main.rows[1].name, "p");
    // The refusal put the index back to 1, so the choice has to be made again before the second
    // try.
    tab.selectedType = 0;
    EXPECT_TRUE(mixer.Loader().NewLibMixerLibs(kPresets));
    EXPECT_EQ(tab.mainTypeName, kSpeakerProduct);
    EXPECT_EQ(tab.main.entries.GetCount(), 4);
}

TEST_F(LibraryMixerTest, DevicesAreKeptByPositionAndTheirLibraryBecomesTheAuxiliary)
{
    mixer.FillLibMixerDevices(kPresets, {{true, false, "Stage", 11}, {false, false, "Planned", 12},
                                         {true, true, "Stage", 13}});
    ASSERT_EQ(Tab(kPresets).devices.size(), 2u);
    // The planned device is left out, but the position still counts in the list passed in. The
    // second "Stage" keeps 2, although it is entry 1 of the kept devices.
    EXPECT_EQ(Tab(kPresets).devices[1].position, 2);
    EXPECT_EQ(Tab(kPresets).devices[1].devid, 13) << "same names, each its own device";
    mixer.FillLibMixerDevices(kSpeakers, {{true, false, "Stage", 11}});
    // A real device is there, but its second flag is false. With an empty list the other
    // placeholder appears, so the two cases are told apart.
    EXPECT_EQ(Tab(kSpeakers).devicePlaceholder, "No Real Device With Speaker Lib");
    mixer.FillLibMixerDevices(kSpeakers, {});
    EXPECT_EQ(Tab(kSpeakers).devicePlaceholder, "No Real Device Available");

    device::DeviceInfo info;
    info.Type = kPresetType;
    info.DevName = kPresetProduct;
    // The main library is of NV-P44, so a read from an NV-P12 device is refused before it starts,
    // with one exclamation.
    EXPECT_FALSE(mixer.Loader().BeginDeviceRead(kPresets, info));
    EXPECT_EQ(dialogs.exclamations.size(), 1u);
    info.Type = kSpeakerType;
    info.DevName = kSpeakerProduct;
    info.UserName = "Stage";
    info.LibName = "Tour";
    info.Version = 4;
    info.devid = 13;
    ASSERT_TRUE(mixer.Loader().BeginDeviceRead(kPresets, info));
    testsupport::LogCapture log(base::LogWarning);
    // A negative result stands for a failed read. It is logged, and the empty map passed along
    // must not replace the auxiliary library.
    mixer.Loader().CommitDeviceRead(kPresets, -4, {}, info);
    EXPECT_TRUE(log.Contains("ERROR reading Preset Lib from Device"));
    EXPECT_EQ(Tab(kPresets).aux.info.name, "PresetLib") << "the templates stay";

    model::DeviceObjectMap read;
    ASSERT_EQ(model::ParseXML(read, Library({"0,d", "1,d"}), -1, TestTypes().FindList(kSpeakerType), true), 0);
    mixer.Loader().CommitDeviceRead(kPresets, 0, std::move(read), info);
    // The device library is taken as read: two lists give two rows, without filling up to the four
    // slots of the type.
    EXPECT_EQ(Names(Tab(kPresets).aux), (std::vector<std::string>{"n0", "n1"}));
    // Name and version come from the device info, not from the parsed document, whose title is
    // "Lib" and whose version is 5.
    EXPECT_EQ(Tab(kPresets).aux.info.name, "Tour");
    EXPECT_EQ(Tab(kPresets).aux.info.version, "4");
    EXPECT_EQ(Tab(kPresets).devicePage.name, "Stage");
    EXPECT_EQ(Tab(kPresets).devicePage.devid, "13");
}

TEST_F(LibraryMixerTest, ShownRowsFollowTheSlotRecords)
{
    libraries::MixerLibrary& aux = Tab(kPresets).aux;
    // Puts the lists straight into the auxiliary library, past the loader and its slot check, so
    // that numbers outside the slots reach the display.
    aux.entries = model::DeviceObjectMap();
    ASSERT_EQ(model::ParseXML(aux.entries, Library({"0,a", "1,b", "3,c", "2000000,d", "-5,e"}), -1, nullptr, true), 0);
    testsupport::LogCapture log(base::LogNote);
    mixer.ShowLibMixerLibrary(kPresets, false);
    // Five lists give five rows, 0 to 4. Numbers 0, 1 and 3 name their rows, row 2 stays blank,
    // and 2000000 and -5 are each logged and skipped.
    ASSERT_EQ(aux.rows.size(), 5u) << "numbers far outside add no rows";
    EXPECT_EQ(aux.rows[2].number, 2);
    EXPECT_EQ(aux.rows[2].name, "");
    EXPECT_EQ(aux.rows[3].name, "n3");
    EXPECT_EQ(log.Count("outside the rows ignored"), 2);
}

TEST_F(LibraryMixerTest, DroppedRowsAreCopiedByTheirRules)
{
    ASSERT_EQ(mixer.Loader().ImportLibraryText(kPresets, Library({"0,a", "1,b", "2,c", "3,d"}), false), 0);
    libraries::MixerEditor& editor = mixer.Editor();
    // A negative number makes a row without a name, which the editor treats as an empty source.
    const auto rowsOf = [&](std::vector<int> numbers) {
        std::vector<libraries::MixerDroppedRow> rows;
        for (int n : numbers)
            rows.push_back({n, n < 0 ? "" : "n" + std::to_string(n)});
        return rows;
    };
    testsupport::LogCapture log(base::LogNote);
    // Three rows before row 2: two fit, the third finds no slot.
    editor.DropRows(kPresets, rowsOf({1, 2, 3}), 2, false);
    // Row 1 goes to slot 2 and row 2 to slot 3. Row 3 would need slot 4, which NV-P44 does not
    // have.
    EXPECT_EQ(Names(Tab(kPresets).main), (std::vector<std::string>{"", "", "n1", "n2"}));
    // Gain 12 belongs to auxiliary slot 2, so the content was copied along with the name.
    EXPECT_EQ(Gain(Tab(kPresets).main.entries[3]), 12);
    EXPECT_TRUE(log.Contains("Max Preset reached"));
    // The device setting goes only to slot 0, and never from the main list.
    editor.DropRows(kPresets, rowsOf({0}), 1, false);
    EXPECT_EQ(log.Count("Device Setting(Preset0) can not be copied"), 1);
    editor.DropRows(kPresets, rowsOf({0}), 0, false);
    EXPECT_EQ(Tab(kPresets).main.rows[0].name, "n0");
    editor.DropRows(kPresets, rowsOf({0}), 0, true);
    // The log is shared by the whole test, so the count is the refusal above plus this one.
    EXPECT_EQ(log.Count("Device Setting(Preset0) can not be copied"), 2);
    // Within the main list rows are copied, not moved; an empty source goes one slot further.
    editor.DropRows(kPresets, rowsOf({-1, 2}), 0, true);
    // The empty source uses up slot 0, so the second row lands in slot 1. It shows "n2", the name
    // carried by the dropped row, although main row 2 is called "n1".
    EXPECT_EQ(Tab(kPresets).main.rows[1].name, "n2");
    EXPECT_EQ(Tab(kPresets).main.rows[2].name, "n1");
    EXPECT_TRUE(log.Contains("Empty Source"));
    EXPECT_EQ(dialogs.progressTotal, 0) << "a progress only for more than four rows";
    editor.DropRows(kPresets, rowsOf({1, 2, 3, 1, 2}), 1, false);
    // The total counts all the dropped rows, also those that no longer fit: from slot 1 on there
    // is room for three of the five. The progress is still ended exactly once.
    EXPECT_EQ(dialogs.progressTotal, 5);
    EXPECT_EQ(dialogs.progressEnds, 1);

    // A source of another type is refused by the type check.
    Tab(kPresets).aux.entries[1].name = "NV-X";
    dialogs.Clear();
    editor.DropRows(kPresets, rowsOf({1}), 1, false);
    EXPECT_EQ(dialogs.exclamations, std::vector<std::string>{"Device TypeName does not match"});

    // Speakers: the numbers are speaker numbers; one below them ends the drop.
    ASSERT_EQ(mixer.Loader().ImportLibraryText(kSpeakers, Library({"4,s", "5,t"}, kSpeakerType, kSpeakerProduct,
                                                                  "SPKLIB_A"),
                                               false),
              0);
    editor.DropRows(kSpeakers, {{5, "t"}, {4, "s"}}, 0, false);
    // The target is a row counted from 0, while the dropped rows carry speaker numbers from 4.
    // Speaker 5 thus goes to row 0 and speaker 4 to row 1.
    EXPECT_EQ(Names(Tab(kSpeakers).main), (std::vector<std::string>{"t", "s"}));
    editor.DropRows(kSpeakers, {{2, "x"}, {4, "s"}}, 1, false);
    EXPECT_EQ(Tab(kSpeakers).main.rows[1].name, "s");
}

TEST_F(LibraryMixerTest, DroppedFilesDefaultsClearingAndRenaming)
{
    libraries::MixerEditor& editor = mixer.Editor();
    testsupport::LogCapture log(base::LogNote);
    const std::string setting = SingleFile("s.set", 1, true);
    const std::string a = SingleFile("a.prs", 2);
    const std::string b = SingleFile("b.prs", 3);
    editor.DropFiles(kPresets, {a}, 0);
    // Row 0 takes only a device setting, so the preset file is refused there and nothing is
    // inserted.
    EXPECT_TRUE(log.Contains("Sonvard3::DnDInsertPresetMixerLeft:Wrong File Type: Not Device setting File: " + a));
    editor.DropFiles(kPresets, {setting, a, b}, 0);
    // The files fill consecutive slots from the drop row on, the setting in slot 0 and the presets
    // behind it. The names are the file names without extension.
    EXPECT_EQ(Names(Tab(kPresets).main), (std::vector<std::string>{"s", "a", "b", ""}));
    // The three failures have their own results: -4 for a file of another type, -1 for one that
    // cannot be read and -3 for one that does not parse.
    EXPECT_EQ(editor.ReadPresetFileForLib(SingleFile("w.prs", 4, false, kPresetType, kPresetProduct), 3), -4);
    EXPECT_EQ(editor.ReadPresetFileForLib(temp.File("missing.prs"), 3), -1);
    WriteAll(temp.File("bad.prs"), "<root><objectlist>");
    EXPECT_EQ(editor.ReadPresetFileForLib(temp.File("bad.prs"), 3), -3);
    // A library file before row 0 is no device setting; before row 1 it replaces the library.
    WriteAll(temp.File("l.dlb"), Library({"1,x"}));
    editor.DropFiles(kPresets, {temp.File("l.dlb")}, 0);
    EXPECT_EQ(Tab(kPresets).main.rows[1].name, "a");
    editor.DropFiles(kPresets, {temp.File("l.dlb"), b}, 1);
    // The library replaces everything, including the setting in slot 0, and the file b dropped
    // with it is not inserted any more.
    EXPECT_EQ(Names(Tab(kPresets).main), (std::vector<std::string>{"", "n1", "", ""}));

    // The default fills the empty slots from 1 on.
    editor.FillDefault(kPresets, a);
    // Slot 1 is filled and keeps "n1". Slot 0 is empty too but is passed over, as it is the place
    // of the device setting.
    EXPECT_EQ(Names(Tab(kPresets).main), (std::vector<std::string>{"", "n1", "a", "a"}));

    // Clearing: the count of filled rows among the selected ones is asked.
    dialogs.Clear();
    editor.ClearSelected(kPresets, {0});
    // Row 0 is selected but empty, so there is nothing to clear and no question is asked.
    EXPECT_EQ(dialogs.tells, std::vector<std::string>{"No Preset selected to Clear"});
    editor.ClearSelected(kPresets, {0, 2});
    // Of the two selected rows only row 2 is filled, hence the count 1.
    EXPECT_EQ(dialogs.questions, std::vector<std::string>{"Are you sure you want to clear Presets from Library? No=1"});
    EXPECT_TRUE(Tab(kPresets).main.entries[2].IsEmpty());
    EXPECT_EQ(Tab(kPresets).main.rows[2].name, "");

    // Renaming.
    EXPECT_FALSE(editor.CanRename(kPresets, 2));
    EXPECT_EQ(dialogs.tells.back(), "Empty Preset");
    EXPECT_TRUE(editor.CanRename(kPresets, 3));
    // A name of 17 characters is too long. The rename is refused, and the short name after it goes
    // through.
    EXPECT_FALSE(editor.Rename(kPresets, 3, std::string(17, 'x')));
    EXPECT_TRUE(editor.Rename(kPresets, 3, "abc"));
    EXPECT_EQ(Tab(kPresets).main.rows[3].name, "abc");
}

TEST_F(LibraryMixerTest, ExportChecksWritesAndReadsBackEqual)
{
    libraries::MixerEditor& editor = mixer.Editor();
    ASSERT_EQ(editor.ReadSettingFileForLib(SingleFile("s.set", 1, true)), 0);
    // A device setting alone does not count as content: without a preset there is nothing to
    // export.
    EXPECT_FALSE(editor.CheckExport(kPresets));
    EXPECT_EQ(dialogs.exclamations.back(), "The Preset Library is empty. Nothing to Export!");
    ASSERT_EQ(editor.ReadPresetFileForLib(SingleFile("a.prs", 21), 1), 0);
    // The answer works the other way round than usual here: true stops the export so that the gaps
    // can be filled, false goes on with them.
    dialogs.answers = {true};
    EXPECT_FALSE(editor.CheckExport(kPresets)) << "\"OK\" ends the export";
    // Slot 0 holds the setting and slot 1 the preset, so slots 2 and 3 are the two empty ones.
    // rfind from position 0 compares the beginning only.
    EXPECT_EQ(dialogs.questions.back().rfind("2 Presets are left empty.", 0), 0u);
    dialogs.answers = {false};
    EXPECT_TRUE(editor.CheckExport(kPresets));

    EXPECT_EQ(editor.ExportFolder(kPresets), "/prog/NV-P44");
    Tab(kPresets).main.info.name = "Mixed";
    Tab(kPresets).main.info.version = "3";
    std::string error;
    const std::string path = editor.Export(kPresets, temp.File("mix"), error);
    // A name without extension gets ".dlb".
    ASSERT_EQ(path, temp.File("mix.dlb")) << error;
    ASSERT_EQ(editor.Export(kPresets, temp.File("mix.cdlb"), error), temp.File("mix.cdlb")) << "a chosen name stays";
    EXPECT_EQ(ReadAll(temp.File("mix.cdlb")), ReadAll(path)) << "written plain in debug mode";
    model::DeviceObjectMap written;
    ASSERT_EQ(model::ParseXML(written, ReadAll(path), -1, nullptr, true), 0);
    // Only the filled slots are written. Their place survives because the comment of each list
    // begins with its slot number, as in "1,/prog,...".
    ASSERT_EQ(written.GetCount(), 2);
    EXPECT_EQ(written.intern_version, "LIB_A");
    EXPECT_EQ(written.title, "Mixed");
    EXPECT_EQ(written[1].comment, "1,/prog,NV-P44 Preset Objectliste XML first shot");
    EXPECT_EQ(written[0].FindObject(Obj(26, 10).Key()), nullptr) << "the device setting keeps system parameters";
    EXPECT_NE(written[0].FindObject(Obj(4, 0).Key()), nullptr);
    EXPECT_EQ(written[0].FindObject(Obj(4, 1).Key()), nullptr) << "but not those marked for the DSP";

    // Read back into another mixer, the export is the same library.
    RecordedMixerDialogs otherDialogs;
    // The second mixer has its own dialogs and tabs, so whatever it shows can only come from the
    // file.
    libraries::LibraryMixer other{{otherDialogs, [] { return libraries::FileForm{kFileKey, true}; }, "/prog"}};
    other.SetCatalog(std::make_unique<libraries::LibraryCatalog>(TestTypes(), TestProducts()));
    other.FillLibMixerTypes({true, false, false, {}});
    other.Loader().NewLibMixerLibs(kPresets);
    ASSERT_EQ(other.Loader().LoadLibraryFile(kPresets, path, true), 0);
    EXPECT_EQ(Names(other.Tab(kPresets).main), (std::vector<std::string>{"s", "a", "", ""}));
    EXPECT_EQ(Gain(other.Tab(kPresets).main.entries[1]), 21);
    std::string again;
    ASSERT_FALSE(other.Editor().Export(kPresets, temp.File("again"), again).empty());
    // The comparison is by bytes, so nothing in an export may depend on the mixer, the file name
    // or the time of writing.
    EXPECT_EQ(ReadAll(temp.File("again.dlb")), ReadAll(path));

    // A type name from a file is no folder; a failed write is reported to the caller.
    Tab(kPresets).main.info.libType = "../x";
    EXPECT_EQ(editor.ExportFolder(kPresets), "/prog");
    // "mix.dlb" is a regular file by now, so no file can be created beneath it and the write must
    // fail. The caller gets an empty path and the reason in error.
    EXPECT_TRUE(editor.Export(kPresets, temp.File("mix.dlb/inner"), error).empty());
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace libtests

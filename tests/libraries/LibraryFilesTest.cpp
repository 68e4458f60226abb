// The five library file kinds through the library dialog's pages: written and read back in
// both forms, stable to the byte, damaged or wrongly keyed files refused with nothing changed,
// slot records, the old form, the store filters and the store path.

#include "LibraryTestTypes.h"

#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryFiles.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace libtests {
namespace {

using libraries::LibraryFileKind;
using libraries::LibraryPage;
using model::Obj;

// Gives the first value of an integer object, or -12345 if the object is not there, has another
// type or is empty. No test expects that number, so each of these cases fails a comparison.
int IntValue(const model::ObjectList& list, int id, int sid)
{
    const auto* object = dynamic_cast<const model::ObjectT<int>*>(list.FindObject(Obj(uint16_t(id), uint16_t(sid)).Key()));
    return object && !object->data.empty() ? object->data.front() : -12345;
}

// An object that is not in the list counts as not dirty, so a false result does not prove that the
// object exists.
bool IsDirty(const model::ObjectList& list, int id, int sid)
{
    const model::ObjectO* object = list.FindObject(Obj(uint16_t(id), uint16_t(sid)).Key());
    return object && object->IsDirty();
}

// Gives each test a dialog whose pages are set up for the test types, a temporary folder and
// helpers that write the single files the pages read.
class LibraryFilesTest : public ::testing::Test {
protected:
    // The preset page gets two device types, with the speaker type at index 0; the speaker page
    // gets that one type alone.
    void SetUp() override
    {
        libraries::LibraryDeviceTypes types;
        types.presetTypes = {{kSpeakerProduct, kSpeakerType}, {kPresetProduct, kPresetType}};
        types.speakerTypes = {{kSpeakerProduct, kSpeakerType}};
        dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(TestTypes(), TestProducts()), types);
    }

    LibraryPage& Presets() { return dialog.Presets(); }
    LibraryPage& Speakers() { return dialog.Speakers(); }

    // A single file of the type: the objects keep accepts, with the gain (26, 10) set to gain,
    // in the kind's form by its name's extension.
    std::string SingleFile(const std::string& name, LibraryFileKind kind, int gain,
                           int type = kSpeakerType, const std::string& product = kSpeakerProduct)
    {
        // Works on a copy, so marks and values do not reach the next file made from the type.
        model::ObjectList list = *TestTypes().FindList(uint32_t(type));
        list.name = product;
        list.comment = "from " + name;
        // Decides by kind which objects belong in the file: system parameters for a setting,
        // speaker objects of channel 0 for a speaker, and objects flagged preset or DSPPROC for
        // the others.
        const auto keep = [kind](const model::ObjectO& object) {
            switch (kind) {
            case LibraryFileKind::Setting: return object.HasAny(model::ObjectFlag::issysparam);
            case LibraryFileKind::Speaker: return object.HasAny(model::ObjectFlag::SPKLIB) && object.GetChannel() == 0;
            default: return object.HasAny(model::ObjectFlag::preset | model::ObjectFlag::DSPPROC);
            }
        };
        // Sets the mark on the objects to keep and takes it from the rest, because ToXML is called
        // with the dirty flag as its filter.
        for (model::ObjectO& object : list)
            object.SetFlag(model::ObjectFlag::dirty, keep(object));
        // Either object may be absent from a type, hence the checks. The gain goes into 5, 14 as
        // well, where the speaker tests look for it.
        if (auto* gainObject = list.FindObjectT<int>(Obj(26, 10).Key()))
            gainObject->data = {gain};
        if (auto* speaker = list.FindObjectT<int>(Obj(5, 14).Key()))
            speaker->data = {gain};
        std::string text = model::ToXML(list, model::ObjectFlag::dirty, false, false);
        const std::string path = temp.File(name);
        // The extension decides the form: speech.cprs is enciphered and music.prs is plain text.
        WriteAll(path, libraries::IsEncipheredName(kind, path) ? Encipher(text) : text);
        return path;
    }

    // A preset library page with the device setting, presets 1 and 2 and head values.
    void FillPresetLibrary(const std::string& extension)
    {
        // Only the extension "c" gives the enciphered setting.cset; other values give the plain
        // setting.set.
        ASSERT_EQ(Presets().ReadSettingFile(SingleFile("setting" + std::string(extension == "c" ? ".cset" : ".set"),
                                                       LibraryFileKind::Setting, 0)),
                  0);
        ASSERT_EQ(Presets().ReadPresetFile(SingleFile("speech.cprs", LibraryFileKind::Preset, 11), 1), 0);
        ASSERT_EQ(Presets().ReadPresetFile(SingleFile("music.prs", LibraryFileKind::Preset, 22), 2), 0);
        // The name, the slot comment and the library comment contain an ampersand, angle brackets,
        // a line break and quotes, which have to survive being written as XML.
        ASSERT_TRUE(Presets().SetSlotName(2, "Music & <Live>"));
        Presets().SetSlotComment(1, "two\nlines");
        Presets().title = "Show";
        Presets().version = 7;
        Presets().comment = "Tour \"2024\"";
    }

    RecordedMessages messages;
    // Read by the dialog's callback at the time of use, so a test can switch the mode after the
    // dialog has been built.
    bool debug = false;
    TempFolder temp;
    // Declared last, because it is constructed with the messages and with the path of the
    // temporary folder.
    libraries::LibraryDialogModel dialog{messages, [this] { return libraries::FileForm{kFileKey, debug}; }, temp.Path()};
};

// Stores the same library in user and debug mode, reads it in a second dialog and stores it again
// from there.
TEST_F(LibraryFilesTest, PresetLibraryIsWrittenInTheModesFormReadBackAndStableToTheByte)
{
    for (const bool debugMode : {false, true}) {
        SCOPED_TRACE(debugMode ? "debug" : "user");
        debug = debugMode;
        Presets().SelectDeviceType(0);
        FillPresetLibrary("c");
        std::string written;
        // A name without extension gets the mode's; a chosen one stays, whatever the mode writes.
        ASSERT_EQ(Presets().SaveLib(temp.File("show"), &written), 1);
        EXPECT_EQ(written, temp.File(debugMode ? "show.dlb" : "show.cdlb"));
        const std::string bytes = ReadAll(written);
        // rfind with position 0 tests whether the text starts with the XML declaration.
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, debugMode) << "enciphered unless in debug mode";
        std::string kept;
        ASSERT_EQ(Presets().SaveLib(temp.File(debugMode ? "kept.cdlb" : "kept.dlb"), &kept), 1);
        EXPECT_EQ(kept, temp.File(debugMode ? "kept.cdlb" : "kept.dlb"));
        EXPECT_EQ(ReadAll(kept), bytes) << "the mode decides the form, not the chosen name";

        // Separate messages, so a notice from the second dialog is not mixed with those of the
        // first.
        RecordedMessages otherMessages;
        libraries::LibraryDialogModel other{otherMessages, [&] { return libraries::FileForm{kFileKey, debugMode}; },
                                            temp.Path()};
        other.InitLibrary(std::make_unique<libraries::LibraryCatalog>(TestTypes(), TestProducts()),
                          {{{kSpeakerProduct, kSpeakerType}}, {}});
        LibraryPage& page = other.Presets();
        ASSERT_TRUE(page.LoadLibrary(written));
        EXPECT_TRUE(otherMessages.exclamations.empty());
        EXPECT_EQ(page.title, "Show");
        EXPECT_EQ(page.version, 7);
        EXPECT_EQ(page.actversion, "7");
        EXPECT_EQ(page.comment, "Tour \"2024\"");
        ASSERT_EQ(page.SlotCount(), 4);
        EXPECT_EQ(page.Slot(0).name, "setting");
        EXPECT_EQ(page.Slot(1).name, "speech");
        EXPECT_EQ(page.Slot(1).comment, "two\nlines");
        EXPECT_EQ(page.Slot(2).name, "Music & <Live>");
        // The library keeps the path of the file a slot was read from, next to the name that was
        // changed by hand.
        EXPECT_EQ(page.Slot(2).path, temp.File("music.prs"));
        EXPECT_EQ(IntValue(page.Slot(2).list, 26, 10), 22);
        EXPECT_TRUE(page.Slot(3).list.IsEmpty()) << "an empty slot is not stored";
        EXPECT_EQ(page.Slot(3).name, "empty");

        std::string again;
        ASSERT_EQ(page.SaveLib(temp.File("again"), &again), 1);
        // In user mode this compares enciphered bytes, so it also depends on the cipher giving the
        // same output for the same text.
        EXPECT_EQ(ReadAll(again), bytes) << "reading and storing changes no byte";
    }
}

// Looks into the stored file with the parser instead of a page, which is why debug mode is on: the
// library is then plain XML.
TEST_F(LibraryFilesTest, StoredLibraryKeepsWhatEachSlotRuleAllows)
{
    debug = true;
    ASSERT_EQ(Presets().ReadPresetFile(SingleFile("p.prs", LibraryFileKind::Preset, 5), 1), 0);
    std::string written;
    ASSERT_EQ(Presets().SaveLib(temp.File("lib"), &written), 1);
    model::DeviceObjectMap stored;
    ASSERT_EQ(model::ParseXML(stored, ReadAll(written), -1, nullptr, true), 0);
    // The index in the file is not the slot number. With the empty setting left out, entry 0 is
    // preset 1.
    ASSERT_EQ(stored.GetCount(), 1) << "the empty device setting is left out";
    EXPECT_EQ(stored.intern_version, "LIB_A");
    // The slot is recorded in the list's comment as number, path and comment, separated by commas.
    EXPECT_EQ(stored[0].comment, "1," + temp.File("p.prs") + ",from p.prs");
    EXPECT_EQ(stored[0].listname, "p");
    EXPECT_NE(stored[0].FindObject(Obj(26, 10).Key()), nullptr);
    EXPECT_NE(stored[0].FindObject(Obj(30, 1).Key()), nullptr) << "mark bit 0 is kept in a preset";
    EXPECT_EQ(stored[0].FindObject(Obj(4, 0).Key()), nullptr) << "only what was read";

    // The device setting keeps its dirty system parameters only.
    ASSERT_EQ(Presets().ReadSettingFile(SingleFile("s.set", LibraryFileKind::Preset, 0)), 0);
    ASSERT_EQ(Presets().SaveLib(temp.File("lib"), &written), 1);
    // Starts from an empty map, so the two lists counted below come from the second file alone.
    stored = model::DeviceObjectMap();
    ASSERT_EQ(model::ParseXML(stored, ReadAll(written), -1, nullptr, true), 0);
    ASSERT_EQ(stored.GetCount(), 2);
    // The record begins with slot number 0, the device setting.
    EXPECT_EQ(stored[0].comment.rfind("0,", 0), 0u);
    ASSERT_EQ(stored[0].GetCount(), 1) << "of a preset file read as device setting, the system parameter";
    EXPECT_NE(stored[0].FindObject(Obj(4, 1).Key()), nullptr);
}

// Takes a speaker through both of its files, the library and the single speaker file, and compares
// the bytes after another pass.
TEST_F(LibraryFilesTest, SpeakerLibraryAndSpeakerFileReadBackStable)
{
    ASSERT_EQ(Speakers().SlotCount(), 2);
    // Speaker numbers go on after the presets: the type has three of them, so the first speaker is
    // number 4.
    EXPECT_EQ(Speakers().SlotNumberText(0), "4");
    ASSERT_EQ(Speakers().ReadSpeakerFile(SingleFile("wedge.cspk", LibraryFileKind::Speaker, 3), 1), 0);
    Speakers().title = "Boxes";
    std::string library;
    ASSERT_EQ(Speakers().SaveLib(temp.File("boxes"), &library), 1);
    EXPECT_EQ(library, temp.File("boxes.cslb"));

    libraries::LibraryDialogModel other{messages, [] { return libraries::FileForm{kFileKey, false}; }, temp.Path()};
    other.InitLibrary(std::make_unique<libraries::LibraryCatalog>(TestTypes(), TestProducts()),
                      {{{kSpeakerProduct, kSpeakerType}}, {{kSpeakerProduct, kSpeakerType}}});
    ASSERT_TRUE(other.Speakers().LoadLibrary(library));
    EXPECT_EQ(other.Speakers().Slot(1).name, "wedge");
    // SingleFile put the gain 3 into object 5, 14.
    EXPECT_EQ(IntValue(other.Speakers().Slot(1).list, 5, 14), 3);
    std::string again;
    ASSERT_EQ(other.Speakers().SaveLib(temp.File("again"), &again), 1);
    // Compared inside EXPECT_TRUE, so a failure does not print the enciphered bytes.
    EXPECT_TRUE(ReadAll(again) == ReadAll(library));

    // A speaker slot exported as a speaker file keeps only what was read, and reads back.
    std::string speakerFile;
    ASSERT_TRUE(Speakers().ExportSpeaker(1, temp.File("out"), &speakerFile));
    EXPECT_EQ(speakerFile, temp.File("out.cspk"));
    // Exporting is not a mere read: it also cuts the list in the slot down to what the file holds.
    EXPECT_EQ(Speakers().Slot(1).list.GetCount(), 1) << "the slot keeps the reduced list";
    // The exported file goes into the other slot and is exported from there, so equal bytes show
    // that reading it loses nothing.
    ASSERT_EQ(Speakers().ReadSpeakerFile(speakerFile, 0), 0);
    std::string exported;
    ASSERT_TRUE(Speakers().ExportSpeaker(0, temp.File("out2"), &exported));
    EXPECT_TRUE(ReadAll(exported) == ReadAll(speakerFile));
}

// Reads each of the three kinds in its plain and its enciphered form, told apart by the leading c
// of the extension.
TEST_F(LibraryFilesTest, SingleFilesReadIntoTheirSlotsInBothForms)
{
    struct Row {
        const char* name;
        LibraryFileKind kind;
        int row;
    };
    const Row rows[] = {{"a.prs", LibraryFileKind::Preset, 1},  {"b.cprs", LibraryFileKind::Preset, 3},
                        {"c.set", LibraryFileKind::Setting, 0}, {"d.cset", LibraryFileKind::Setting, 0},
                        {"e.spk", LibraryFileKind::Speaker, 0}, {"f.cspk", LibraryFileKind::Speaker, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = SingleFile(row.name, row.kind, 9);
        LibraryPage& page = row.kind == LibraryFileKind::Speaker ? Speakers() : Presets();
        // Each kind has its own reader, and the one for settings takes no row because a setting
        // goes to slot 0.
        const int result = row.kind == LibraryFileKind::Preset    ? page.ReadPresetFile(path, row.row)
                           : row.kind == LibraryFileKind::Setting ? page.ReadSettingFile(path)
                                                                   : page.ReadSpeakerFile(path, row.row);
        ASSERT_EQ(result, 0);
        const libraries::LibrarySlot& slot = page.Slot(row.row);
        EXPECT_EQ(slot.path, path);
        EXPECT_EQ(slot.name, libraries::FileTitle(path));
        EXPECT_EQ(slot.comment, std::string("from ") + row.name);
        // Objects of the type that were not in the file must stay unmarked, as the mark tells what
        // was read.
        EXPECT_FALSE(IsDirty(slot.list, 48, 1)) << "the remainder of the description is not marked";
        EXPECT_TRUE(messages.exclamations.empty());
    }
}

// Damages one good file of each kind in three ways and checks the result code, the message and
// that the page still holds what it held before.
TEST_F(LibraryFilesTest, DamagedOrWronglyKeyedSingleFilesAreRefusedWithNothingChanged)
{
    debug = true;
    FillPresetLibrary("c");
    struct Row {
        const char* name;
        LibraryFileKind kind;
        std::string source; // a good plain file of the kind
        const char* message;
        int result;
    };
    // The good text is made in the plain form, so it can be cut or enciphered with another key
    // before it is written under an enciphered name.
    const Row rows[] = {
        {"x.cprs", LibraryFileKind::Preset, ReadAll(SingleFile("p.prs", LibraryFileKind::Preset, 1)), "Invalid XML", -2},
        {"x.cset", LibraryFileKind::Setting, ReadAll(SingleFile("s.set", LibraryFileKind::Setting, 1)), "Invalid XML",
         -2},
        {"x.cspk", LibraryFileKind::Speaker, ReadAll(SingleFile("k.spk", LibraryFileKind::Speaker, 1)), nullptr, -1},
    };
    for (const Row& row : rows) {
        for (const char* damage : {"truncated", "other key", "empty"}) {
            SCOPED_TRACE(std::string(row.name) + " " + damage);
            const std::string damageName = damage;
            // The cut happens before enciphering, so the file deciphers correctly and the fault
            // appears only in the XML. With the other key the deciphered text is not XML at all.
            std::string bytes = damageName == "truncated"   ? Encipher(row.source.substr(0, row.source.size() / 2))
                                : damageName == "other key" ? Encipher(row.source, "Another key of 24 chars")
                                                            : std::string();
            const std::string path = temp.File(row.name);
            WriteAll(path, bytes);
            messages.Clear();
            LibraryPage& page = row.kind == LibraryFileKind::Speaker ? Speakers() : Presets();
            const std::string title = page.title;
            const std::string slot1 = page.Slot(1).name;
            // A copy, because the slot itself might be changed by the read.
            const model::ObjectList list1 = page.Slot(1).list;
            int result = 0;
            switch (row.kind) {
            case LibraryFileKind::Preset: result = page.ReadPresetFile(path, 1); break;
            case LibraryFileKind::Setting: result = page.ReadSettingFile(path); break;
            default: result = page.ReadSpeakerFile(path, 1); break;
            }
            // An empty file gives -1 for all three kinds. Otherwise presets and settings give -2
            // and speakers -1.
            EXPECT_EQ(result, damageName == "empty" ? -1 : row.result);
            if (row.message && damageName != "empty") {
                ASSERT_EQ(messages.exclamations.size(), 1u);
                EXPECT_EQ(messages.exclamations[0], row.message);
                // The message is marked as translated for a setting but not for a preset.
                EXPECT_EQ(messages.translated[0], row.kind != LibraryFileKind::Preset);
            } else {
                EXPECT_TRUE(messages.exclamations.empty());
            }
            EXPECT_EQ(page.title, title);
            EXPECT_EQ(page.Slot(1).name, slot1);
            EXPECT_EQ(page.Slot(1).list.GetCount(), list1.GetCount());
        }
    }
}

// A whole library behaves differently from a single file: lists that were complete before the
// fault are kept, although LoadLibrary returns false.
TEST_F(LibraryFilesTest, ADamagedLibraryGivesWhatWasReadBeforeTheFault)
{
    // Debug mode stores plain text that can be cut at a chosen place. The damaged file is still
    // read as enciphered, because reading goes by the name x.cdlb and not by the mode.
    debug = true;
    FillPresetLibrary("c");
    std::string stored;
    ASSERT_EQ(Presets().SaveLib(temp.File("lib.dlb"), &stored), 1);
    const std::string text = ReadAll(stored);
    // Cut inside the third list (preset 2): the device setting and preset 1 were read whole.
    const size_t third = text.find("<objectlist", text.find("<objectlist", text.find("<objectlist") + 1) + 1);
    ASSERT_NE(third, std::string::npos);
    // 200 characters past the start of the third list, so its opening tag is there but not its
    // end.
    const std::string truncated = text.substr(0, third + 200);

    struct Row {
        const char* damage;
        std::string bytes;
        std::vector<std::string> names; // slots 0 to 2 afterwards
        const char* title;
        int version;
        size_t messages;
    };
    // The cut library still delivers its title and version. Under the wrong key the head is
    // replaced by empty values, and an empty file is refused before the head is touched, so "Kept"
    // and 3 remain.
    const Row rows[] = {
        {"truncated", Encipher(truncated), {"setting", "speech", "empty"}, "Show", 7, 1},
        {"other key", Encipher(text, "Another key of 24 chars"), {"empty", "empty", "empty"}, "", 0, 1},
        {"empty", "", {"empty", "empty", "empty"}, "Kept", 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        // Empties the slots and sets known head values, so each row starts alike and a change to
        // the head becomes visible.
        Presets().NewLibrary();
        Presets().title = "Kept";
        Presets().version = 3;
        messages.Clear();
        // Created anew in each pass, so it holds only what this load writes to the log.
        testsupport::LogCapture log(base::LogNote);
        WriteAll(temp.File("x.cdlb"), row.bytes);
        EXPECT_FALSE(Presets().LoadLibrary(temp.File("x.cdlb")));
        EXPECT_EQ(messages.exclamations.size(), row.messages);
        if (row.messages) {
            EXPECT_EQ(messages.exclamations[0], "Invalid XML");
        }
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Presets().Slot(slot).name, row.names[size_t(slot)]) << slot;
        EXPECT_EQ(Presets().title, row.title);
        EXPECT_EQ(Presets().version, row.version);
        EXPECT_EQ(log.Contains("Importing old preset lib."), std::string(row.damage) == "other key")
            << "a text that is no library has no type tag: the old form";
    }
    Presets().NewLibrary();
    WriteAll(temp.File("x.cdlb"), Encipher(truncated));
    Presets().LoadLibrary(temp.File("x.cdlb"));
    EXPECT_EQ(IntValue(Presets().Slot(1).list, 26, 10), 11) << "the whole list read before the fault";
    EXPECT_TRUE(Presets().Slot(2).list.IsEmpty()) << "nothing of the list the fault cut";
}

// Builds libraries by hand to reach cases a stored one does not contain: numbers outside the
// slots, a list of another type and the form without a tag.
TEST_F(LibraryFilesTest, ReadingStopsAtAForeignListAndDropsSlotsOutsideTheLibrary)
{
    debug = true;
    // One list with a single integer object. The record becomes its comment and carries the slot
    // number, the path and the comment.
    const auto list = [](int type, const char* name, const std::string& record) {
        return "<objectlist><head><deviceinfo><type>" + std::to_string(type) + "</type><name>" + name +
               "</name></deviceinfo><comment>" + record + "</comment></head><body>"
               "<object id=\"26\" sid=\"10\" dtype=\"int\"><count>1</count><initial><int>4</int></initial></object>"
               "</body></objectlist>";
    };
    // The version "12abc" is read as 12. The tag tells the form: LIB_A for presets, SPKLIB_A for
    // speakers, and an empty one for the old form.
    const auto library = [](const std::string& lists, const char* tag = "LIB_A") {
        return std::string("<?xml version=\"1.0\" ?><root><head><title>New</title><version>12abc</version>"
                           "<intern_version>") + tag + "</intern_version></head>" + lists + "</root>";
    };
    // A number above N is dropped with a notice; a record without path is taken as its comment's path.
    WriteAll(temp.File("a.dlb"), library(list(120, "NV-P44", "9,x.prs") + list(120, "NV-P44", "2,,lead") +
                                         list(120, "NV-P44", "1,c:\\p\\one.prs,first")));
    // A dropped list gives a notice but does not make the load fail.
    ASSERT_TRUE(Presets().LoadLibrary(temp.File("a.dlb")));
    EXPECT_EQ(messages.informations, std::vector<std::string>{"Preset Number 9 is to high for list. Will be removed"});
    EXPECT_EQ(Presets().Slot(2).path, "lead");
    EXPECT_EQ(Presets().Slot(2).name, "lead") << "no head name: the title of the record's path";
    EXPECT_EQ(Presets().Slot(1).name, "one") << "titles split at backslashes too";
    EXPECT_EQ(Presets().Slot(1).comment, "first");
    EXPECT_EQ(Presets().title, "New");
    EXPECT_EQ(Presets().version, 12);

    // A list of another type stops the read: lists before it stay, the head does not change.
    WriteAll(temp.File("b.dlb"), library(list(120, "NV-P44", "3,x.prs") + list(110, "NV-P12", "2,y.prs")));
    Presets().title = "Kept";
    messages.Clear();
    // The first list is already in slot 3 when the second one stops the read. The title is not
    // taken over, so "Kept" stays.
    EXPECT_FALSE(Presets().LoadLibrary(temp.File("b.dlb")));
    EXPECT_EQ(messages.exclamations, std::vector<std::string>{"Incompatible library type"});
    EXPECT_EQ(Presets().Slot(3).path, "x.prs");
    EXPECT_EQ(Presets().title, "Kept");

    // Speaker numbers start after the presets: 5 is slot 1, 25 lies outside; a record without
    // comment gives the dashes.
    WriteAll(temp.File("c.slb"),
             library(list(120, "NV-P44", "5,w.spk") + list(120, "NV-P44", "25,v.spk"), "SPKLIB_A"));
    messages.Clear();
    ASSERT_TRUE(Speakers().LoadLibrary(temp.File("c.slb")));
    // With three presets the first speaker has number 4, so 5 - 4 = 1. Number 25 would be slot 21
    // of a page with two slots.
    EXPECT_EQ(Speakers().Slot(1).path, "w.spk");
    EXPECT_EQ(Speakers().Slot(1).comment, "--------");
    EXPECT_EQ(messages.informations, std::vector<std::string>{"Preset Number 25 is invalid. Will be removed"});

    // In the old form the speakers start at 25 and the presets' speaker numbers move to the type's.
    testsupport::LogCapture log(base::LogNote);
    WriteAll(temp.File("d.slb"), library(list(120, "NV-P44", "25,old.spk"), ""));
    ASSERT_TRUE(Speakers().LoadLibrary(temp.File("d.slb")));
    // Without the tag the first speaker is 25, so the same number that was dropped above now means
    // slot 0.
    EXPECT_EQ(Speakers().Slot(0).path, "old.spk");
    EXPECT_TRUE(log.Contains("Import older Library version"));
    // A preset whose two speaker references use the old numbers: 25 is the first speaker and 0
    // stands in the second object.
    const std::string refs =
        "<objectlist><head><deviceinfo><type>120</type><name>NV-P44</name></deviceinfo><comment>1,o.prs</comment>"
        "</head><body><object id=\"5\" sid=\"14\" dtype=\"int\"><count>1</count><initial><int>25</int></initial>"
        "</object><object id=\"5\" sid=\"15\" dtype=\"int\"><count>1</count><initial><int>0</int></initial></object>"
        "</body></objectlist>";
    WriteAll(temp.File("e.dlb"), library(refs, ""));
    ASSERT_TRUE(Presets().LoadLibrary(temp.File("e.dlb")));
    // The old 25 becomes 4, the number of the first speaker in this type, and 0 becomes -1.
    EXPECT_EQ(IntValue(Presets().Slot(1).list, 5, 14), 4);
    EXPECT_EQ(IntValue(Presets().Slot(1).list, 5, 15), -1);
    EXPECT_TRUE(log.Contains("Importing old preset lib. => Need to update speaker lib"));
    EXPECT_TRUE(log.Contains("LibraryDialogC::LoadPresetLib: Import Preset=1 [0] SpeakerOld=25 newval=4"));
}

// One row has the wrong type under the right product name, the other the right type under a wrong
// name, so each check is reached on its own.
TEST_F(LibraryFilesTest, SingleFilesOfAnotherDeviceAreRefusedWithTheirMessage)
{
    struct Row {
        int type;
        const char* product;
        const char* message;
        int presetResult;
        int speakerResult;
    };
    // The codes differ between the pages: a wrong type gives -3 for a preset and -2 for a speaker,
    // a wrong product -4 and -3.
    const Row rows[] = {{kPresetType, kSpeakerProduct, "Incompatible Library type", -3, -2},
                        {kSpeakerType, kPresetProduct, "Incompatible device", -4, -3}};
    for (const Row& row : rows) {
        messages.Clear();
        EXPECT_EQ(Presets().ReadPresetFile(SingleFile("p.cprs", LibraryFileKind::Preset, 1, row.type, row.product), 1),
                  row.presetResult);
        EXPECT_EQ(Speakers().ReadSpeakerFile(SingleFile("s.spk", LibraryFileKind::Speaker, 1, row.type, row.product), 0),
                  row.speakerResult);
        // Both reads show the same text, one message each.
        EXPECT_EQ(messages.exclamations, (std::vector<std::string>{row.message, row.message}));
        EXPECT_EQ(Presets().Slot(1).name, "empty");
    }
    EXPECT_EQ(Presets().ReadPresetFile(SingleFile("p.prs", LibraryFileKind::Preset, 1), 0), -10)
        << "the device setting slot takes no preset";
}

// Runs the ways of filling slots one after another on the same page; later steps rely on the slots
// the earlier ones left.
TEST_F(LibraryFilesTest, DropsDefaultsAndRebuildFillTheSlots)
{
    // Three files dropped before row 0: the device setting, then presets 1 and 2; a fourth and a
    // fifth find no slot.
    const std::string setting = SingleFile("s.cset", LibraryFileKind::Setting, 0);
    const std::string a = SingleFile("a.cprs", LibraryFileKind::Preset, 1);
    const std::string b = SingleFile("b.cprs", LibraryFileKind::Preset, 2);
    // The files go to rows 0 to 3 in their order, so a is used again for slot 3 and the fifth file
    // has no row left.
    Presets().DropFiles(0, {setting, a, b, a, b});
    EXPECT_EQ(Presets().Slot(0).name, "s");
    EXPECT_EQ(Presets().Slot(1).name, "a");
    EXPECT_EQ(Presets().Slot(2).name, "b");
    EXPECT_EQ(Presets().Slot(3).name, "a");

    // The default fills the empty rows only.
    Presets().ClearSlot(2);
    EXPECT_EQ(Presets().Slot(2).name, "empty");
    Presets().ClearSlot(0);
    // A cleared setting slot has an empty name, while a cleared preset slot is called "empty".
    EXPECT_EQ(Presets().Slot(0).name, "");
    Presets().LoadDefault(b);
    // Slot 1 still had its preset and keeps it; slot 2 was cleared and takes the default.
    EXPECT_EQ(Presets().Slot(1).name, "a");
    EXPECT_EQ(Presets().Slot(2).name, "b");

    // Rebuild reads each slot's file again; a slot whose file went, or whose path names no
    // regular file, keeps its list and comment.
    WriteAll(a, Encipher(ReadAll(SingleFile("a.prs", LibraryFileKind::Preset, 77))));
    // With its file gone, slot 2 has nothing to be read from again.
    std::filesystem::remove(b);
    Presets().SetSlotComment(2, "kept");
    Presets().RebuildPresets();
    EXPECT_EQ(IntValue(Presets().Slot(1).list, 26, 10), 77);
    // The comment is "rebuild" followed directly by the comment in the file. That one says a.prs
    // because the new content was made under this name and then written to a.cprs.
    EXPECT_EQ(Presets().Slot(1).comment, "rebuildfrom a.prs");
    EXPECT_EQ(Presets().Slot(2).comment, "kept");
    // The value 2 from the deleted file is still in the slot.
    EXPECT_EQ(IntValue(Presets().Slot(2).list, 26, 10), 2);

    // A default that does not read shows one message and fills nothing.
    Presets().ClearSlot(2);
    WriteAll(temp.File("bad.prs"), "<root><objectlist>");
    messages.Clear();
    Presets().LoadDefault(temp.File("bad.prs"));
    // The slot was cleared beforehand so that the default has a row to fill; the file breaks off
    // inside a list.
    EXPECT_EQ(messages.exclamations.size(), 1u);
    EXPECT_EQ(Presets().Slot(2).name, "empty");
}

// Both failures return -1, and what is on disk afterwards is checked, not just the code.
TEST_F(LibraryFilesTest, StoresThatCannotBeWrittenFailAndLeaveTheOldFile)
{
    // The default library of a product without its folder: no folder is made.
    const std::string path = dialog.DefaultLibraryPath(libraries::LibraryPageKind::Preset);
    // The product name is used twice, as the folder under products and as the file name.
    EXPECT_EQ(path, temp.Path() + "/products/NV-P44/NV-P44.cdlb");
    EXPECT_EQ(Presets().SaveLib(path), -1);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "/products"));

    // A target inside something that is no folder cannot be written: the old file stays.
    WriteAll(temp.File("keep.cdlb"), "old");
    // keep.cdlb is a regular file, so no path can lead through it.
    EXPECT_EQ(Presets().SaveLib(temp.File("keep.cdlb/inner")), -1);
    EXPECT_EQ(ReadAll(temp.File("keep.cdlb")), "old");
}

// Checks the path rule by itself, without a dialog or a file on disk.
TEST(LibraryStorePathTest, AChosenExtensionIsKeptAndTheModesIsAddedOnlyToANameWithout)
{
    struct Row {
        LibraryFileKind kind;
        const char* chosen;
        bool debug;
        const char* path;
    };
    // An extension of whatever kind stays, even .txt or upper case. It is looked for in the last
    // part of the path only, so the dot in "/my.folder/x" does not count, and the leading dot of
    // ".hidden" starts no extension. Without one, user mode adds the form with c and debug mode
    // the one without.
    const Row rows[] = {
        {LibraryFileKind::PresetLibrary, "a.dlb", false, "a.dlb"},
        {LibraryFileKind::PresetLibrary, "a.cdlb", true, "a.cdlb"},
        {LibraryFileKind::PresetLibrary, "a.cdlb", false, "a.cdlb"},
        {LibraryFileKind::PresetLibrary, "/f/a", false, "/f/a.cdlb"},
        {LibraryFileKind::PresetLibrary, "/f/a", true, "/f/a.dlb"},
        {LibraryFileKind::PresetLibrary, "a.CDLB", false, "a.CDLB"},
        {LibraryFileKind::PresetLibrary, "x.txt", false, "x.txt"},
        {LibraryFileKind::PresetLibrary, "/my.folder/x", false, "/my.folder/x.cdlb"},
        {LibraryFileKind::PresetLibrary, "/f/.hidden", true, "/f/.hidden.dlb"},
        {LibraryFileKind::SpeakerLibrary, "s", true, "s.slb"},
        {LibraryFileKind::Speaker, "x.cspk", true, "x.cspk"},
        {LibraryFileKind::Speaker, "x", false, "x.cspk"},
        {LibraryFileKind::Setting, "x.set", false, "x.set"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(libraries::StorePathForMode(row.kind, row.chosen, row.debug), row.path) << row.chosen;
    EXPECT_TRUE(libraries::IsEncipheredName(LibraryFileKind::Preset, "a.cprs"));
    // The comparison respects case: a name ending in .CPRS does not count as enciphered.
    EXPECT_FALSE(libraries::IsEncipheredName(LibraryFileKind::Preset, "a.CPRS"));
}

// Gives the same products to different rights and compares the names offered on each page.
TEST(LibraryDeviceTypesTest, RightsDecideWhichTypesEachPageOffers)
{
    // The numbers lie inside and outside the supported types: 99, 127 and 4101 are offered in none
    // of the rows, and 101 appears for presets but not for speakers.
    const std::vector<libraries::ProductEntry> products = {
        {"P99", 99}, {"P101", 101}, {"P107", 107}, {"P124", 124}, {"P127", 127}, {"A404", 4101}};
    struct Row {
        bool manufacturer, presets, speakers;
        const char* superUser;
        std::vector<std::string> presetNames, speakerNames;
    };
    // The manufacturer right opens both pages, while the other two rights open one page each. A
    // super user gets just the named product, on both pages.
    const Row rows[] = {
        {true, false, false, "", {"P101", "P107", "P124"}, {"P107", "P124"}},
        {false, false, false, "", {}, {}},
        {false, false, true, "", {}, {"P107", "P124"}},
        {false, true, false, "", {"P101", "P107", "P124"}, {}},
        {false, false, false, "P107", {"P107"}, {"P107"}},
    };
    for (const Row& row : rows) {
        // The callback refers to the current row, which lasts for the whole pass. The empty name
        // matches no product, so such a row grants nothing through it.
        libraries::LibraryRights rights{row.manufacturer, row.presets, row.speakers,
                                        [&](const std::string& name) { return name == row.superUser; }};
        const auto types = libraries::SelectLibraryDeviceTypes(products, rights);
        std::vector<std::string> presetNames, speakerNames;
        for (const auto& type : types.presetTypes)
            presetNames.push_back(type.ProductName);
        for (const auto& type : types.speakerTypes)
            speakerNames.push_back(type.ProductName);
        EXPECT_EQ(presetNames, row.presetNames);
        EXPECT_EQ(speakerNames, row.speakerNames);
    }
}

// A dialog that receives speaker types but no preset types offers no speaker rows.
TEST(LibraryDeviceTypesTest, SpeakerRowsNeedThePresetListFilled)
{
    RecordedMessages messages;
    libraries::LibraryDialogModel dialog{messages, [] { return libraries::FileForm{kFileKey, false}; }, "/nowhere"};
    EXPECT_EQ(dialog.Presets().SlotCount(), 1) << "before start-up only the device setting row";
    dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(TestTypes(), TestProducts()),
                       {{}, {{kSpeakerProduct, kSpeakerType}}});
    EXPECT_EQ(dialog.Speakers().SlotCount(), 0);
    std::vector<int> values;
    // The speaker type is not known as a preset type here, and the template lookup answers -2.
    EXPECT_EQ(dialog.GetObjectTemplateValue(kSpeakerType, 5, 4, values), -2);
    // Without a device type on the preset page the read ends with -5, a code the refusals of
    // damaged setting files do not use.
    EXPECT_EQ(dialog.Presets().ReadSettingFile("/nowhere/x.cset"), -5);
}

} // namespace
} // namespace libtests

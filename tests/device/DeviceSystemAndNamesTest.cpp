/*
 * Checks a device handler's system element, its preset and speaker names, and its group
 * memberships. The handler built by the fixture keeps its objects in a list inside the hub; tests
 * change that list directly, call the handler, then compare XML text, object values and log lines.
 * Writing and reading are tested as a pair, so text produced by SystemToXML is what ParseSystemXML
 * gets back. The last test uses a connected simulated device, where results arrive later and are
 * awaited by running the GUI loop with a time limit.
 */
#include "GroupFakes.h"
#include "LibraryFixture.h"

#include "base/XmlWriter.h"
#include "device/CDefaultGroupHandler2.h"
#include "model/ObjectListXml.h"
#include "model/StringHelpers.h"

#include <pugixml.hpp>

#include <cstring>

namespace libfakes {
namespace {

using model::Obj;

class DeviceSystemTest : public LibraryFixture {
protected:
    DeviceSystemTest() : handler(MakeHandler()) {}

    // The lookup result is dereferenced unchecked, so the handler's list must still be registered
    // in the hub under its device key.
    model::ObjectList& List() { return *hub.FindObjectList(handler->GetDeviceKey()); }
    // Replaces the whole value vector in place instead of publishing through the hub. The object
    // has to exist and hold ints, otherwise the lookup yields nothing to dereference.
    void SetInt(int id, int sid, int value) { List().FindObjectT<int>(Obj(id, sid).Key())->data = {value}; }

    std::unique_ptr<LibraryTestHandler> handler;
};

TEST_F(DeviceSystemTest, ElementHoldsPresetAndSettingObjects)
{
    // A uid unlike the device key shows that the written element carries the key, while the live
    // list keeps its own 5.
    List().uid = 5;
    const std::string text = handler->SystemToXML();
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(text.rfind("<device type=\"120\" DeviceTypeName=\"SV-LS2\" DeviceName=\"Stage left\">", 0), 0u) << text;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    const auto objectlist = document.child("device").child("head").child("objectlist");
    ASSERT_TRUE(objectlist);
    model::ObjectList read;
    ASSERT_EQ(model::ParseXML(read, objectlist, -1, true), 0);
    EXPECT_EQ(read.uid, handler->GetDeviceKey());
    EXPECT_EQ(read.version, "3");
    EXPECT_NE(read.FindObject(Obj(26, 10).Key()), nullptr);
    EXPECT_NE(read.FindObject(Obj(6, 9).Key()), nullptr);
    EXPECT_NE(read.FindObject(Obj(60001, 20).Key()), nullptr);
    EXPECT_EQ(read.FindObject(Obj(100, 11).Key()), nullptr) << "grouping only";
    EXPECT_EQ(read.FindObject(Obj(80, 10).Key()), nullptr);
    EXPECT_EQ(List().uid, 5) << "writing leaves the live list alone";
}

// The element is written in one pass at its final depth: its bytes are those of nesting the
// description of a filtered copy, line breaks inside texts included.
TEST_F(DeviceSystemTest, ElementBytesAreTheNestedDescriptionOfTheKeptObjects)
{
    List().comment = "two\nlines";
    List().author = "\n";
    SetInt(26, 20, -35);
    const std::string text = handler->SystemToXML();

    model::ObjectList kept;
    // Assigning through the listinfo base copies the list's descriptive fields without its
    // objects; the loop below then adds just the wanted ones.
    static_cast<model::listinfo&>(kept) = List();
    kept.version = "3";
    kept.uid = handler->GetDeviceKey();
    // An object is kept if one of the bits in 0x2028 is set, or if it is 60001/20, which is named
    // by address. Clones go into the copy so the live list keeps its own objects.
    for (int i = 0; i < List().GetCount(); ++i)
        if (List()[i].HasAny(0x2028) || List()[i].Address() == Obj(60001, 20))
            kept.Add(List().GetKey(i), List()[i].Clone());
    const std::string expected = base::XmlTag("device")
                                     .Attr("type", 120)
                                     .Attr("DeviceTypeName", "SV-LS2")
                                     .Attr("DeviceName", "Stage left")
                                     .Nested(base::XmlTag("head").Nested(model::DescriptionToXML(kept, 0x28, false, false)));
    EXPECT_EQ(text, expected);
}

TEST_F(DeviceSystemTest, ReadingPublishesStoredValuesAndKeepsTheLiveIdentity)
{
    SetInt(26, 20, -35);
    SetInt(60001, 20, 2);
    const std::string text = handler->SystemToXML();
    // Both values are zeroed after writing, so -35 can come back only from the text. The live uid
    // is changed too and has to survive, although the text carries the device key.
    SetInt(26, 20, 0);
    SetInt(60001, 20, 0);
    List().uid = 4711;

    std::string withExtras = text;
    // The first insertion puts foo inside head, in front of the object list; the second puts
    // conninfo beside head. Reading must step over both and still find the objects.
    withExtras.insert(withExtras.find("<objectlist"), "<foo><bar/></foo>");
    withExtras.insert(withExtras.find("<head>"), "<conninfo a=\"1\"/>");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(withExtras.c_str()));
    device::test::LogCapture log;
    ASSERT_EQ(handler->ParseSystemXML(document.child("device")), 0);
    EXPECT_TRUE(log.Contains("CDeviceHandler::ParseSystemXMLskipping unknown tag 'foo'"));
    EXPECT_TRUE(log.Contains("CDeviceHandler::ParseSystemXML: LastPreset=2"));
    EXPECT_EQ(Value(*handler, 26, 20), -35);
    EXPECT_EQ(List().uid, 4711);
    // Values taken from the element count as already published, so no object may be left marked as
    // changed.
    for (const auto& object : List())
        EXPECT_FALSE(object.IsDirty()) << object.id << "," << object.sid;

    // A data type that is not a number makes the object list unreadable. The call returns -1 and
    // the value read before, -35, stays.
    pugi::xml_document broken;
    ASSERT_TRUE(broken.load_string("<device><head><objectlist><body><object id=\"26\" sid=\"20\" dtype=\"x\"/>"
                                   "</body></objectlist></head></device>"));
    EXPECT_EQ(handler->ParseSystemXML(broken.child("device")), -1);
    EXPECT_TRUE(log.Contains("Could not parse device preset"));
    EXPECT_EQ(Value(*handler, 26, 20), -35);
}

// Builds a library entry whose comment starts with its number, as in "2,a" for preset 2. The same
// value goes into the int objects with id 26 and into speaker object 80/10, so a test can tell
// which of the two groups was applied.
model::ObjectList LibraryEntry(const std::string& comment, const std::string& name, int value)
{
    model::ObjectList entry = LibraryTypeList(3);
    entry.comment = comment;
    entry.listname = name;
    for (auto& object : entry)
        if (auto* ints = dynamic_cast<model::ObjectT<int>*>(&object); ints && object.id == 26)
            ints->data = {value};
    entry.FindObjectT<int>(Obj(80, 10).Key())->data = {value};
    return entry;
}

TEST_F(DeviceSystemTest, NamesFromTheDefaultLibraries)
{
    // Three presets exist, so of these comments only "2,a" names a valid number: 0 lies below the
    // range, 4 above it, and "x" holds no number.
    model::DeviceObjectMap presetsLib;
    presetsLib.Add(120, LibraryEntry("0,a", "Zero", 1));
    presetsLib.Add(120, LibraryEntry("2,a", "Two", -60));
    presetsLib.Add(120, LibraryEntry("4,a", "Four", 2));
    presetsLib.Add(120, LibraryEntry("x", "None", 3));
    files.presetLibraries[kLibraryDevName] = presetsLib;
    // Speaker numbers follow the three presets, so they are 4 and 5. "5,a" names the second
    // speaker, while "3,a" works out to position 0 and is logged as an error.
    model::DeviceObjectMap speakersLib;
    speakersLib.Add(120, LibraryEntry("5,a", "Cab", 0));
    speakersLib.Add(120, LibraryEntry("3,a", "Not a speaker", 0));
    files.speakerLibraries[kLibraryDevName] = speakersLib;

    device::test::LogCapture log;
    handler->GetPresetNameFromLibrary();
    handler->GetSpeakerNameFromLibrary();
    EXPECT_TRUE(log.Contains("CDeviceHandler::GetPresetNameFromLibrary: Preset 0"));
    EXPECT_TRUE(log.Contains("CDeviceHandler::GetPresetNameFromLibrary: ERROR on PresetLib"));
    EXPECT_TRUE(log.Contains("CDeviceHandler::GetSpeakerNameFromLibrary: ERROR PresetNr=3 idx=0 Max=2"));
    EXPECT_EQ(handler->loadPresetRequests.load(), 1);
    const auto presetsList = handler->GetPresetList();
    ASSERT_EQ(presetsList.size(), 3u);
    EXPECT_EQ(presetsList[1].first, 2);
    // Names keep their fixed 16 characters: "Two" plus 13 NULs. String comparison includes the
    // length, so the padding has to be spelled out.
    EXPECT_EQ(presetsList[1].second, std::string("Two") + std::string(13, '\0'));
    const auto speakers = handler->GetSpeakerList();
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].first, 4);
    EXPECT_EQ(speakers[1].first, 5);
    EXPECT_EQ(speakers[1].second.substr(0, 3), "Cab");

    // Preset 2's entry holds -60 in both 26/20 and 80/10, yet only the first may reach the live
    // list.
    handler->ApplyLibraryValues(2);
    EXPECT_EQ(Value(*handler, 26, 20), -60);
    EXPECT_NE(Value(*handler, 80, 10), -60) << "speaker objects are not a preset's";

    // Speaker number 6 is outside the known 4 and 5. The channel list still gives it as stored,
    // whereas GetSelectedSpeaker gives 0.
    SetInt(5, 15, 6);
    EXPECT_EQ(handler->GetChannelSpeakers(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 6}}));
    EXPECT_EQ(handler->GetSelectedSpeaker(1), 0);
}

TEST_F(DeviceSystemTest, GroupsMoveWithAMergeAndGoWithTheirParameters)
{
    const device::DUID duid(0x10000, 9, 8, 7);
    // Mask 0x1 is channel 0, whose group objects have id 100, so the gain of the first slot
    // appears at 100/11.
    ASSERT_EQ(handler->GAddAndSubscribe(duid, "rear", 0x1, device::GroupFeature::FromDevice), 0);
    handler->GSetValue(duid, device::GroupGain, 0, -80);
    EXPECT_EQ(Value(*handler, 100, 11), -80);

    auto real = MakeHandler();
    EXPECT_TRUE(real->TakeOverFrom(*handler));
    EXPECT_EQ(real->FindGroupEntry(duid), 0);
    std::vector<device::_GROUPSTATE> states;
    EXPECT_EQ(real->GetGroupStates({"", "", true, device::GroupFeature::FromDevice, duid, 1103}, states), 0);
    EXPECT_EQ(states[0], device::GroupOnChannel);

    // Clearing acts on the old handler only after the new one has taken the group over. The slot's
    // first word returns to its default 0, not to the -1 that a leave writes.
    EXPECT_EQ(handler->ClearGroupParam(), 0);
    EXPECT_EQ(handler->FindGroupEntry(duid), -2);
    EXPECT_EQ(Value(*handler, 100, 11), 0);
    EXPECT_EQ(Value(*handler, 100, 1), 0) << "grouping objects back at their defaults";
}

TEST_F(DeviceSystemTest, WithoutADefaultLibraryTheDeviceNamesStay)
{
    SetInt(60001, 20, 3);
    // Object 9/11 holds the name of preset 2, which is element 1 of the list. The expected text
    // needs an explicit length, since a plain literal would end at its NUL.
    List().FindObjectT<char>(Obj(9, 11).Key())->data = model::StringToFixedBytes("Kept", 16);
    handler->GetPresetNameFromLibrary();
    handler->GetSpeakerNameFromLibrary();
    EXPECT_EQ(Value(*handler, 60001, 20), 0);
    EXPECT_EQ(handler->loadPresetRequests.load(), 1);
    EXPECT_EQ(handler->GetPresetList()[1].second.substr(0, 5), std::string("Kept\0", 5));
}

// The group slots of a connected device: joining writes the DUID to the device and a slot value
// change comes back as the channel's effective gain.
TEST_F(DeviceSystemTest, GroupJoinReachesTheSimulatedDevice)
{
    SimLibraryDevice& target = NewDevice();
    auto connected = Connected(target);
    ASSERT_TRUE(connected);
    const device::DUID duid(0x10000, 1, 2, 3);
    ASSERT_EQ(connected->GAddAndSubscribe(duid, "front", 0x2, device::GroupFeature::FromDevice), 0);
    connected->GSetValue(duid, device::GroupGain, 0, -45);
    // The device stores ints as little-endian bytes: -45 is 0xFFFFFFD3, hence D3 FF FF FF. The
    // write arrives some time after the call, so the loop runs until it does or two seconds pass.
    EXPECT_TRUE(app.gui.RunUntil([&] { return target.device->Store().Read(101, 11).has_value() &&
                                              target.device->Store().Read(101, 11)->value ==
                                                  std::vector<uint8_t>{0xD3, 0xFF, 0xFF, 0xFF}; },
                                 2000));
    EXPECT_EQ(Value(*connected, 20, 14), -45);
    const auto slot = target.device->Store().Read(101, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->value.size(), 16u);
    connected->StoreGroupSetup();
    device::GroupTableEntry entry;
    // A table entry is 30 words of 4 bytes, 120 in all; the size check keeps the copy within the
    // vector. The entry is captured by reference, so the one that finally matched is inspected
    // afterwards.
    EXPECT_TRUE(app.gui.RunUntil([&] {
        const auto stored = target.device->Store().Read(16, 10);
        if (!stored || stored->value.size() != 120)
            return false;
        std::vector<int> words(30);
        std::memcpy(words.data(), stored->value.data(), 120);
        return entry.Decode(words) == 0 && entry.duid == duid;
    }, 2000));
    EXPECT_EQ(entry.name, "front");
    EXPECT_EQ(entry.GetChannelMask(), 2);
}

} // namespace
} // namespace libfakes

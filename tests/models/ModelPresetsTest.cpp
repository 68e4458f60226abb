// Presets of the models: names shown for the chosen and the last preset, loads and stores of a
// planned device, the speaker store, and RWB's preset files and effect clipboard.

#include "ConnectedModel.h"
#include "device/LibraryFixture.h"
#include "model/CryptClass2.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"
#include "support/UserValues.h"

#include <gtest/gtest.h>

using namespace modeltests;
using model::Obj;

namespace {

std::string Shown(models::ModelHandler& handler, int sid)
{
    std::vector<char> chars;
    handler.GetObjValueChars(handler.GetDeviceKey(), 60001, sid, chars);
    return std::string(chars.begin(), std::find(chars.begin(), chars.end(), '\0'));
}

std::vector<char> Name(const std::string& text)
{
    std::vector<char> chars(text.begin(), text.end());
    chars.resize(16, '\0');
    return chars;
}

struct PresetFixture : ::testing::Test {
    void Make(int type, bool planned)
    {
        handler = MakeDescribedHandler(type, hub, app, planned);
        handler->SetFileServices(&files);
        devid = handler->GetDeviceKey();
    }
    int Value(int id, int sid)
    {
        int value = -12345;
        handler->GetObjValueI32(devid, id, sid, value);
        return value;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    libfakes::FakeFiles files;
    std::unique_ptr<models::ModelHandler> handler;
    int devid = 0;
};

TEST_F(PresetFixture, PlannedDeviceShowsThePlaceholderAndStoresUnderTheChosenNumber)
{
    Make(120, true);
    hub.PublishValue<char>(devid, Obj(9, 12), Name("Choir"), 0x100, nullptr);
    handler->ShowPresetName(0);
    EXPECT_EQ(Shown(*handler, 22), "-------------");
    handler->ShowPresetName(3);
    EXPECT_EQ(Shown(*handler, 22), "Choir");

    // The store button of entry 1 stores under the number chosen in the drop list.
    hub.PublishValue<int>(devid, Obj(60001, 21), {4}, 0x100, nullptr);
    hub.PublishValue<char>(devid, Obj(60001, 22), Name("Speech"), 0x100, nullptr);
    handler->StorePreset(1);
    std::vector<char> stored;
    handler->GetObjValueChars(devid, 9, 13, stored);
    EXPECT_EQ(stored, Name("Speech"));
    EXPECT_EQ(Value(60001, 20), 4);
    EXPECT_EQ(Shown(*handler, 28), "Speech");

    // An empty name is refused with a message and changes nothing.
    hub.PublishValue<char>(devid, Obj(60001, 22), Name(""), 0x100, nullptr);
    handler->StorePreset(-1);
    EXPECT_EQ(files.exclamations, std::vector<std::string>{"no empty name allowed"});
    EXPECT_EQ(Value(60001, 20), 4);

    // Loading preset 0 on a planned device shows the placeholder as the last preset's name.
    handler->LoadPreset(3);
    EXPECT_EQ(Value(60001, 20), 3);
    EXPECT_EQ(Shown(*handler, 28), "Choir");
}

// A planned device takes a preset of its library as the library holds it: every value of the
// entry, the limiter thresholds too, although their dBu values, applied after their device
// units, derive other units from the device's levels.
TEST_F(PresetFixture, PlannedDeviceTakesEveryValueOfALibraryPresetAsStored)
{
    const model::DeviceObjectMap& described = DescribedTypes();
    int products = 0;
    for (int t = 0; t < described.GetCount(); ++t) {
        const model::ObjectList& type = described[t];
        if (!models::HasModelHandler(type.type))
            continue;
        ++products;
        Make(type.type, true);
        model::ObjectList entry = type;
        entry.comment = "3,a";
        entry.listname = "Three";
        uservalues::ChangeUserValues(entry);
        uservalues::SetLimitersApart(entry);
        std::vector<std::unique_ptr<model::ObjectO>> preset;
        for (const model::ObjectO& object : entry)
            if (object.HasAny(model::ObjectFlag::preset)
                && !object.HasAny(model::ObjectFlag::isvirtual | model::ObjectFlag::SPKLIB))
                preset.push_back(object.Clone());
        files.presetLibraries[type.name].Add(uint32_t(type.type), std::move(entry));

        handler->LoadPreset(3);
        EXPECT_EQ(uservalues::Differences(hub, devid, preset), std::vector<std::string>()) << type.name;
        EXPECT_EQ(Value(60001, 20), 3) << type.name;
    }
    EXPECT_GT(products, 0);
}

TEST_F(PresetFixture, LastPresetCallbackKeepsRangeAndPhysicalDevicesShowNoPlaceholder)
{
    Make(120, false);
    hub.PublishValue<char>(devid, Obj(9, 11), Name("Band"), 0x100, nullptr);
    hub.PublishValue<char>(devid, Obj(60001, 22), Name("unchanged"), 0x100, nullptr);
    handler->ShowPresetName(0);
    EXPECT_EQ(Shown(*handler, 22), "unchanged");
    handler->ObjectCallback(2);
    EXPECT_EQ(Shown(*handler, 28), "Band");
    handler->ObjectCallback(handler->GetPresetCount() + 1);
    handler->ObjectCallback(-3);
    EXPECT_EQ(Shown(*handler, 28), "Band");
}

TEST_F(PresetFixture, SpeakerStoreNamesTheEntryOfAPlannedDevice)
{
    Make(120, true);
    handler->RenamePreset(2, 30, "A very long speaker name");
    std::vector<char> name;
    handler->GetObjValueChars(devid, 9, 39, name);
    EXPECT_EQ(name, Name("A very long spea"));
}

TEST_F(PresetFixture, RwbPresetFilesGoToTheDeviceAndBackAndRefuseOtherTypes)
{
    Make(116, false);
    // Equaliser objects beside the RWB bound (ids 50 to 53 keep sub-ids below 50), and a preset
    // value to carry.
    auto list = hub.FindObjectList(devid);
    Obj carried;
    {
        const auto lock = list->LockValues();
        for (uint16_t sid : {40, 55}) {
            auto object = std::make_unique<model::ObjectT<int>>(52, sid);
            object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable | model::ObjectFlag::preset;
            object->data = {sid};
            list->Add(std::move(object));
        }
        for (model::ObjectO& object : *list)
            if (object.id < 1000 && object.IsWriteable() && object.HasAny(model::ObjectFlag::preset)
                && dynamic_cast<model::ObjectT<int>*>(&object) && object.id != 5) {
                carried = object.Address();
                break;
            }
    }
    ASSERT_NE(carried.id, 0);
    hub.PublishValue<int>(devid, carried, {42}, 0, nullptr);
    libfakes::TempFolder temp;
    files.folder = temp.Path();
    files.nextPath = temp.Path() + "/live.prs"; // a plain name typed outside debug mode
    ASSERT_EQ(handler->StorePresetToDiskDlg(), 0);
    ASSERT_FALSE(files.selectors.empty());
    EXPECT_EQ(files.selectors.back().patterns, "*.cprs");
    EXPECT_EQ(files.selectors.back().title, "Export Preset as");
    // Stored enciphered under the enciphered name, so that it loads again.
    const std::string stored = temp.Path() + "/live.cprs";
    ASSERT_TRUE(libfakes::Exists(stored));
    EXPECT_EQ(libfakes::ReadAll(stored).find("<objectlist"), std::string::npos);
    std::string plain;
    ASSERT_EQ(model::CryptClass2().Crypt(plain, libfakes::ReadAll(stored), files.GetGuiFilesKey()), 0);
    model::ObjectList file;
    ASSERT_EQ(model::LoadXML(file, plain, -1, true), 0);
    EXPECT_EQ(file.name, handler->GetDeviceInfo().DevName);
    EXPECT_NE(file.FindObject(Obj(52, 40).Key()), nullptr);
    EXPECT_EQ(file.FindObject(Obj(52, 55).Key()), nullptr);
    ASSERT_NE(file.FindObjectT<int>(carried.Key()), nullptr);
    EXPECT_EQ(file.FindObjectT<int>(carried.Key())->data, std::vector<int>{42});

    hub.PublishValue<int>(devid, carried, {7}, 0, nullptr);
    files.nextPath = stored;
    EXPECT_EQ(handler->LoadPresetFromDiskDlg(), 0);
    EXPECT_TRUE(files.exclamations.empty());
    EXPECT_TRUE(app.gui.RunUntil([&] { return Value(carried.id, carried.sid) == 42; }, 5000)) << "the file's value";

    // A preset of another type is refused.
    auto other = MakeDescribedHandler(119, hub, app);
    other->SetFileServices(&files);
    EXPECT_EQ(other->LoadPresetFromDiskDlg(), -1);
    EXPECT_EQ(files.exclamations, std::vector<std::string>{"Wrong Preset format"});
    files.nextPath.clear();
    EXPECT_EQ(handler->LoadPresetFromDiskDlg(), -1) << "cancelled";
}

TEST_F(PresetFixture, RwbClipboardNeedsAMaskAndAChannelOfAKnownSection)
{
    Make(116, false);
    EXPECT_EQ(handler->CopySelection(devid, {1}), -10);
    EXPECT_EQ(handler->PasteSelection(devid, {1, 0, 2}), -10);
    EXPECT_EQ(handler->CopySelection(devid, {0, 0}), -1) << "nothing selected";
    EXPECT_EQ(handler->CopySelection(devid, {1, 0}), 0);

    // The input gain (bit 1) of input 0 goes to input 1, and nothing else moves.
    hub.PublishValue<int>(devid, Obj(28, 10), {-55}, 0, nullptr);
    hub.PublishValue<int>(devid, Obj(22, 10), {1}, 0, nullptr);
    const int muteBefore = Value(22, 11);
    ASSERT_EQ(handler->CopySelection(devid, {0x2, 0}), 0);
    ASSERT_EQ(handler->PasteSelection(devid, {0x2, 1}), 0);
    EXPECT_EQ(Value(28, 11), -55);
    EXPECT_EQ(Value(22, 11), muteBefore);
}

} // namespace

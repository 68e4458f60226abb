// The preset, speaker and setting files and the preset and speaker libraries a device writes,
// byte for byte against golden files, and the golden files read back and written again
// unchanged.

#include "support/GoldenFiles.h"
#include "LibraryFixture.h"

#include "device/DeviceFileKinds.h"
#include "model/ObjectListXml.h"
#include "model/StringHelpers.h"

namespace libfakes {
namespace {

using device::DeviceFileKind;
using model::Obj;

class FileLayoutTest : public LibraryFixture {
protected:
    FileLayoutTest() { app.debugMode = true; }

    // Values of every kind the files hold: a text with escapes, runs of equal values, floats.
    void SeedMirror(LibraryTestHandler& target)
    {
        auto list = hub.FindObjectList(target.GetDeviceKey());
        const auto lock = list->LockValues();
        std::vector<char> text(16, '\0');
        const std::string shown = "A<&\n\t ";
        std::copy(shown.begin(), shown.end(), text.begin());
        list->FindObjectT<char>(Obj(9, 200).Key())->data = text;
        list->FindObjectT<int>(Obj(26, 20).Key())->data = {-15};
        list->FindObjectT<float>(Obj(41, 100).Key())->data = {0.1f, -1e-7f};
        list->FindObjectT<int>(Obj(81, 12).Key())->data = {-2147483647 - 1};
    }

    // The file's text with the test's folder replaced by a fixed one.
    std::string Stored(const std::string& name) const
    {
        std::string text = ReadAll(Path(name));
        for (size_t at = text.find(temp.Path()); at != std::string::npos; at = text.find(temp.Path(), at))
            text.replace(at, temp.Path().size(), "/program");
        return text;
    }
};

TEST_F(FileLayoutTest, DeviceFilesMatchTheirGoldenFiles)
{
    auto handler = MakeHandler();
    SeedMirror(*handler);
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Preset, 0, Path("preset.prs")), 0);
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Speaker, 1, Path("speaker.spk")), 0);
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Setting, 0, Path("setting.set")), 0);
    for (const char* name : {"preset.prs", "speaker.spk", "setting.set"}) {
        const std::string text = Stored(name);
        golden::ExpectGolden(name, text);
        // What the documented layout holds reads back into a list that writes the same text.
        model::ObjectList read;
        ASSERT_EQ(model::LoadXML(read, golden::ReadGolden(name), -1, true), 0) << name;
        EXPECT_EQ(golden::FirstDifference(model::ToXML(read, -1, false, false), golden::ReadGolden(name)), "") << name;
    }
}

TEST_F(FileLayoutTest, LibrariesReadFromTheDeviceMatchTheirGoldenFiles)
{
    SimLibraryDevice& device = NewDevice();
    auto handler = Connected(device);
    ASSERT_TRUE(handler);
    // Names of all 16 characters: a shorter one is NUL-padded on the device, and a file keeps
    // its NULs, which no reader gives back.
    for (int n = 1; n <= presets + 2; ++n) {
        std::vector<int> words;
        model::StringToWords4(std::string("Entry numbered ") + char('A' + n), words);
        device.device->Store().Put(sim::SimObject::Ints(9, uint16_t(n + 9), words));
    }
    const int loads = handler->LoadsDone();
    handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return handler->LoadsDone() > loads; }, 5000));

    ASSERT_EQ(handler->ExportLibraryFile(Path("presets.dlb"), false), 0);
    ASSERT_EQ(handler->ExportLibraryFile(Path("speakers.slb"), true), 0);
    for (const char* name : {"presets.dlb", "speakers.slb"}) {
        golden::ExpectGolden(name, Stored(name));
        model::DeviceObjectMap read;
        ASSERT_EQ(model::ParseXML(read, golden::ReadGolden(name), -1, nullptr, true), 0) << name;
        EXPECT_EQ(golden::FirstDifference(model::ToXML(read, -1, false), golden::ReadGolden(name)), "") << name;
    }
}

} // namespace
} // namespace libfakes

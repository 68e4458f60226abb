// Libraries and FIR files against simulated devices: a library composed in the library dialog
// is stored, reopened, sent to a device through its handler's transfer (with progress and
// cancel) and read back entry by entry; a FIR file reaches a device of a described type as
// coefficients and name.

#include "LibraryFixture.h"
#include "LibraryTestTypes.h"
#include "ModelSimSupport.h"

#include "libraries/FirFilterLoad.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/MixerEditor.h"
#include "libraries/MixerLoader.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace libtests {
namespace {

using model::Obj;

// Reads the values of one object from a list. The result of ReadValues is dropped, so a failed
// read shows up as a vector that differs from the expected one.
template <typename T>
std::vector<T> Values(const model::ObjectList& list, int id, int sid)
{
    std::vector<T> values;
    list.ReadValues(Obj(uint16_t(id), uint16_t(sid)).Key(), values);
    return values;
}

// Joins the simulated devices of the base fixture with a library dialog that works in the same
// temporary folder and with the same file key, so a library stored by the dialog can be handed
// straight to a device handler.
class LibraryDeviceTest : public libfakes::LibraryFixture {
protected:
    // Together with the device setting at index 0 this makes four entries in a library.
    static constexpr int kPresets = 3;

    LibraryDeviceTest() : LibraryFixture(kPresets)
    {
        // The dialog's description of the test device: its list with the preset and speaker counts.
        model::ObjectList type = libfakes::LibraryTypeList(kPresets);
        // Object 5, 4 gets the preset count 3 and object 5, 5 the speaker count 2.
        for (const auto& [sid, value] : {std::pair{4, kPresets}, std::pair{5, 2}}) {
            auto count = std::make_unique<model::ObjectT<int>>(5, sid);
            count->data = {value};
            type.Add(std::move(count));
        }
        // The list has to be complete before it is moved into types, because the catalog on the
        // next line is built from types.
        types.Add(libfakes::kLibraryType, std::move(type));
        dialog.InitLibrary(std::make_unique<libraries::LibraryCatalog>(
                               types, std::vector<libraries::ProductEntry>{{libfakes::kLibraryDevName, libfakes::kLibraryType}}),
                           {{{libfakes::kLibraryDevName, libfakes::kLibraryType}}, {}});
    }

    // A preset file of the device type whose gains and FIR carry the preset's number.
    std::string PresetFile(int n, bool setting = false)
    {
        // A copy, so the marks and values set below end up in the file and leave the described
        // type as it is.
        model::ObjectList list = *types.FindList(libfakes::kLibraryType);
        list.SetDirty(-1, 0);
        // The dirty mark is set anew on each object. For a setting it goes to objects with bit
        // 0x08 but without bit 0x100, otherwise to those with the preset flag.
        for (model::ObjectO& object : list)
            object.SetFlag(model::ObjectFlag::dirty,
                           setting ? (object.flags & 0x108) == 0x08 : object.HasAny(model::ObjectFlag::preset));
        // The numbers make each file recognisable after a transfer: n = 2 gives 102, 202, the
        // coefficients 2 and -0.5, and 72. The pointers are used unchecked, so the test type must
        // contain these four objects.
        list.FindObjectT<int>(Obj(26, 10).Key())->data = {100 + n};
        list.FindObjectT<int>(Obj(26, 20).Key())->data = {200 + n};
        list.FindObjectT<float>(Obj(40, 100).Key())->data = {float(n), -0.5f};
        list.FindObjectT<int>(Obj(6, 8).Key())->data = {70 + n};
        const std::string path = Path((setting ? "setting" : "preset" + std::to_string(n)) + (setting ? ".cset" : ".cprs"));
        // Enciphered with the key that the dialog receives through its FileForm, as the names
        // ending in .cset and .cprs require.
        libfakes::WriteAll(path, Encipher(model::ToXML(list, -1, false, false), files.GetGuiFilesKey()));
        return path;
    }

    // Fills slot 0 with the device setting and slots 1 to 3 with presets, renames slot 2 and
    // stores the library. SaveLib returns 1 on success and hands back the path with the extension
    // it added. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::string ComposeAndStore()
    {
        libraries::LibraryPage& page = dialog.Presets();
        EXPECT_EQ(page.ReadSettingFile(PresetFile(0, true)), 0);
        for (int n = 1; n <= kPresets; ++n)
            EXPECT_EQ(page.ReadPresetFile(PresetFile(n), n), 0);
        EXPECT_TRUE(page.SetSlotName(2, "Keynote"));
        page.title = "Tour";
        page.version = 4;
        std::string written;
        EXPECT_EQ(page.SaveLib(Path("tour"), &written), 1);
        return written;
    }

    model::DeviceObjectMap types;
    // Declared before the dialog, which is constructed with it.
    RecordedMessages messages;
    libraries::LibraryDialogModel dialog{messages, [this] { return libraries::FileForm{files.GetGuiFilesKey(), false}; },
                                         temp.Path()};
};

// Follows one library along its whole way: composed, stored, reopened, sent to a device and read
// back from it.
TEST_F(LibraryDeviceTest, ComposedLibraryReachesTheDeviceAndReadsBackEntryByEntry)
{
    const std::string path = ComposeAndStore();
    ASSERT_EQ(path, Path("tour.cdlb"));

    // Reopened in another dialog and stored again: the same bytes.
    RecordedMessages otherMessages;
    // A second dialog with messages of its own shares nothing with the first but the types, the
    // key and the folder, so what it stores must come from the file.
    libraries::LibraryDialogModel other{otherMessages,
                                        [this] { return libraries::FileForm{files.GetGuiFilesKey(), false}; }, temp.Path()};
    other.InitLibrary(std::make_unique<libraries::LibraryCatalog>(
                          types, std::vector<libraries::ProductEntry>{{libfakes::kLibraryDevName, libfakes::kLibraryType}}),
                      {{{libfakes::kLibraryDevName, libfakes::kLibraryType}}, {}});
    ASSERT_TRUE(other.Presets().LoadLibrary(path));
    std::string again;
    ASSERT_EQ(other.Presets().SaveLib(Path("again"), &again), 1);
    // The files are compared in their enciphered form, so the cipher has to give the same bytes
    // for the same text.
    EXPECT_EQ(libfakes::ReadAll(again), libfakes::ReadAll(path));

    libfakes::SimLibraryDevice& target = NewDevice();
    auto handler = Connected(target);
    ASSERT_TRUE(handler);
    ASSERT_EQ(handler->ImportLibraryFile(path, false), 0);
    EXPECT_TRUE(files.prompts.empty());
    // For three presets the progress total is 5.
    EXPECT_EQ(files.progressTotal, kPresets + 2);
    EXPECT_NE(std::find(files.progressTexts.begin(), files.progressTexts.end(), "Importing Preset 3"),
              files.progressTexts.end());

    model::DeviceObjectMap read;
    ASSERT_EQ(handler->ReadPresetLibraryFromDevice(read), 0);
    // Index 0 is the device setting and index n is preset n.
    ASSERT_EQ(read.GetCount(), kPresets + 1);
    // The setting file was made with n = 0, hence 70 + 0.
    EXPECT_EQ(Values<int>(read[0], 6, 8), std::vector<int>{70});
    for (int n = 1; n <= kPresets; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Values<int>(read[n], 26, 10), std::vector<int>{100 + n});
        EXPECT_EQ(Values<int>(read[n], 26, 20), std::vector<int>{200 + n});
        EXPECT_EQ(Values<float>(read[n], 40, 100), (std::vector<float>{float(n), -0.5f}));
        // The name comes back with its fill of zeros; c_str ends the comparison at the first of
        // them.
        EXPECT_EQ(read[n].listname.c_str(), n == 2 ? "Keynote" : "preset" + std::to_string(n))
            << "a name read from the device is its 16 bytes";
    }
}

// Cancels in the middle of a transfer and then reads the device, to show that there is no rollback
// of finished entries and no write to later ones.
TEST_F(LibraryDeviceTest, CancelledTransferKeepsTheEntriesWrittenBefore)
{
    const std::string path = ComposeAndStore();
    libfakes::SimLibraryDevice& target = NewDevice();
    auto handler = Connected(target);
    ASSERT_TRUE(handler);
    // A copy taken before the transfer, as the store may change during it.
    const auto before = target.stores->Preset(3);
    // The fixture cancels when the progress reaches position 2, after preset 1 and before preset
    // 3.
    files.cancelAtPosition = 2;
    EXPECT_EQ(handler->ImportLibraryFile(path, false), device::CDeviceHandler::kTransferCanceled);
    model::DeviceObjectMap read;
    // The cancel state would otherwise still be set for the read that follows, which uses the same
    // fixture files.
    files.canceled = false;
    files.cancelAtPosition = -1;
    ASSERT_EQ(handler->ReadPresetLibraryFromDevice(read), 0);
    EXPECT_EQ(Values<int>(read[1], 26, 10), std::vector<int>{101}) << "written before the cancel";
    EXPECT_EQ(target.stores->Preset(3).size(), before.size());
    // Preset 3 of the library carries 103, so finding that value would mean the transfer went on
    // after the cancel.
    EXPECT_NE(Values<int>(read[3], 26, 10), std::vector<int>{103}) << "never written";
}

// Takes a library from device a through the mixer to device b, with the presets reversed on the
// way so that a plain copy could not pass.
TEST_F(LibraryDeviceTest, MixerReadsOneDeviceAndItsExportReachesAnother)
{
    const std::string path = ComposeAndStore();
    libfakes::SimLibraryDevice& a = NewDevice();
    libfakes::SimLibraryDevice& b = NewDevice();
    auto first = Connected(a);
    auto second = Connected(b);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->ImportLibraryFile(path, false), 0);

    RecordedMixerDialogs dialogs;
    libraries::LibraryMixer mixer{{dialogs, [this] { return libraries::FileForm{files.GetGuiFilesKey(), false}; },
                                   temp.Path()}};
    mixer.SetCatalog(std::make_unique<libraries::LibraryCatalog>(
        types, std::vector<libraries::ProductEntry>{{libfakes::kLibraryDevName, libfakes::kLibraryType}}));
    mixer.FillLibMixerTypes({true, false, false, {}});
    mixer.Loader().NewLibMixerLibs(libraries::MixerKind::Preset);
    const device::DeviceInfo info = first->GetDeviceInfo();
    // The read from the device is framed by two loader calls: BeginDeviceRead must agree first,
    // then the handler reads, and CommitDeviceRead takes the result code together with the
    // entries.
    ASSERT_TRUE(mixer.Loader().BeginDeviceRead(libraries::MixerKind::Preset, info));
    model::DeviceObjectMap read;
    const int result = first->ReadPresetLibraryFromDevice(read);
    // The entries are moved into the loader, so read is not used after this; the tab holds them
    // from here on.
    mixer.Loader().CommitDeviceRead(libraries::MixerKind::Preset, result, std::move(read), info);
    const libraries::MixerTab& tab = mixer.Tab(libraries::MixerKind::Preset);
    ASSERT_EQ(tab.aux.entries.GetCount(), kPresets + 1);

    // The device's entries in reverse order, the device setting in its slot.
    std::vector<libraries::MixerDroppedRow> rows;
    // Builds the rows 3, 2, 1, which are dropped from row 1 on, so preset 3 lands in slot 1. The
    // device setting is dropped on its own at row 0.
    for (int n = kPresets; n >= 1; --n)
        rows.push_back({n, tab.aux.rows[size_t(n)].name});
    mixer.Editor().DropRows(libraries::MixerKind::Preset, rows, 1, false);
    mixer.Editor().DropRows(libraries::MixerKind::Preset, {{0, "Dev_Set"}}, 0, false);
    // The export is written only after this check has passed.
    ASSERT_TRUE(mixer.Editor().CheckExport(libraries::MixerKind::Preset));
    std::string error;
    const std::string exported = mixer.Editor().Export(libraries::MixerKind::Preset, Path("mixed"), error);
    ASSERT_EQ(exported, Path("mixed.cdlb")) << error;

    ASSERT_EQ(second->ImportLibraryFile(exported, false), 0);
    model::DeviceObjectMap back;
    ASSERT_EQ(second->ReadPresetLibraryFromDevice(back), 0);
    for (int n = 1; n <= kPresets; ++n) {
        SCOPED_TRACE(n);
        // The reversal in numbers: slot 1 holds 100 + 3 + 1 - 1 = 103 and slot 3 holds 101.
        EXPECT_EQ(Values<int>(back[n], 26, 10), std::vector<int>{100 + kPresets + 1 - n});
        EXPECT_EQ(Values<float>(back[n], 40, 100), (std::vector<float>{float(kPresets + 1 - n), -0.5f}));
    }
    EXPECT_EQ(Values<int>(back[0], 6, 8), std::vector<int>{70});
}

// The hub is declared after the application and is therefore destroyed before it.
struct FirDeviceTest : ::testing::Test {
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
};

// Loads a sample file through the hub and waits until the simulated device holds both the
// coefficients and the name.
TEST_F(FirDeviceTest, ShippedFirFileReachesTheDeviceAsCoefficientsAndName)
{
    modeltests::ModelOnSim on(app, hub, *modeltests::DescribedType(120), "127.0.19.40");
    ASSERT_TRUE(on.device && on.model);
    // A device keeps its texts of id 9 as four words of characters.
    on.device->Store().Put(sim::SimObject::Ints(9, 200, {0, 0, 0, 0}));
    models::ModelHandler& handler = *on.model;
    // Connect returns before the connection stands; it completes while RunUntil runs the event
    // loop.
    ASSERT_EQ(handler.Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return handler.IsConnected(); }, 5000));
    // The handler has to be connected and settled before the load, since the device receives the
    // values through it.
    ASSERT_EQ(handler.Wait(3000), 1);

    const std::string file = SONVARD_BINARY_DIR "/data/FIR/lowpass64.fit";
    // Index 0 of the first bank maps to object 40, 100 for the coefficients and to 9, 200 for the
    // name.
    ASSERT_EQ(libraries::LoadFirFilter(hub, {handler.GetDeviceKey(), true, 0, file, libraries::FirFormat::Text}, nullptr),
              libraries::FirLoadStatus::Loaded);
    std::vector<float> expected;
    std::string error, bytes;
    // The expected values are read from the same file, so the test checks the way to the device
    // and not the numbers in the sample.
    ASSERT_TRUE(model::ReadFileBytes(file, bytes));
    ASSERT_TRUE(libraries::ReadFirCoefficients(libraries::FirFormat::Text, bytes, expected, error));
    // The size is compared first so that memcmp stays inside both buffers. The bytes must match
    // exactly, as floats of 4 bytes in the order of the test machine.
    const auto arrived = [&] {
        const auto object = on.device->Store().Read(40, 100);
        if (!object || object->value.size() != expected.size() * 4)
            return false;
        return std::memcmp(object->value.data(), expected.data(), object->value.size()) == 0;
    };
    EXPECT_TRUE(app.gui.RunUntil(arrived, 5000)) << "the coefficients reach the device";
    // Nine letters and seven zeros fill the four words of the object.
    const auto named = [&] {
        const auto object = on.device->Store().Read(9, 200);
        return object && std::string(object->value.begin(), object->value.end()) ==
                             std::string("lowpass64") + std::string(7, '\0');
    };
    EXPECT_TRUE(app.gui.RunUntil(named, 5000)) << "the name reaches the device";
}

} // namespace
} // namespace libtests

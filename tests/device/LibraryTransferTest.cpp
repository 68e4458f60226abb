#include "GroupFakes.h"
#include "IOCP/AspFrame.h"
#include "LibraryFixture.h"

#include "model/CryptClass2.h"
#include "model/ObjectListXml.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

namespace libfakes {
namespace {

using model::Obj;

std::string SimText(sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    const auto object = device.Store().Read(id, sid);
    return object ? std::string(object->value.begin(), object->value.end()) : std::string();
}

int SimValue(sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    const auto object = device.Store().Read(id, sid);
    int value = -12345;
    if (object && object->value.size() >= 4)
        std::memcpy(&value, object->value.data(), 4);
    return value;
}

sim::SimObject NameObject(int sid, const std::string& text)
{
    std::vector<int> words;
    model::StringToWords4(text, words);
    return sim::SimObject::Ints(9, uint16_t(sid), words);
}

// The keep-alives (reads of object 0, 0) the device received after the first frame holding another
// request: the link sends at most one each interval, so they are the link's own count of the time
// that passed since that request left, which a starved machine makes later, never more.
int KeepAlivesAfterFirstRequest(const sim::SimDevice& device)
{
    const auto frames = device.ReceivedFrames();
    const auto isRequest = [](const sim::ReceivedPacket& packet) { return packet.id != 0; };
    const auto first = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return std::any_of(frame.begin(), frame.end(), isRequest);
    });
    int keepAlives = 0;
    for (auto frame = first; frame != frames.end(); ++frame)
        for (const sim::ReceivedPacket& packet : *frame)
            keepAlives += frame != first && packet.Kind() == iocp::AspKindRead && packet.id == 0 && packet.sid == 0;
    return keepAlives;
}

// The writes of object (id, sid) the device received since its record was cleared.
int WritesReceived(const sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    int writes = 0;
    for (const auto& frame : device.ReceivedFrames())
        writes += int(std::count_if(frame.begin(), frame.end(), [&](const sim::ReceivedPacket& packet) {
            return packet.Kind() == iocp::AspKindWrite && packet.id == id && packet.sid == sid;
        }));
    return writes;
}

std::string Name16(const std::string& text)
{
    std::string name = text;
    name.resize(16, '\0');
    return name;
}

class LibraryTransferTest : public LibraryFixture {
protected:
    // Distinct values in every preset and speaker store of the device, and names for each.
    void SeedStores(SimLibraryDevice& target, LibraryTestHandler& handler, int seed)
    {
        const auto keys = LibraryKeys(LibraryTypeList(presets));
        for (int n = 0; n <= presets + 2; ++n) {
            const bool speaker = n > presets;
            std::vector<sim::SimObject> objects;
            for (uint32_t key : speaker ? keys.speaker : n == 0 ? keys.setting : keys.preset) {
                auto object = *target.device->Store().Read(uint16_t(key & 0xFFFF), uint16_t(key >> 16));
                if (object.id == 9)
                    object = NameObject(object.sid, std::string(1, char('A' + n)));
                else if (object.elementType == 0x18)
                    for (size_t i = 0; i + 4 <= object.value.size(); i += 4) {
                        const int32_t value = seed * 1000 + n * 10 + int32_t(i / 4);
                        std::memcpy(object.value.data() + i, &value, 4);
                    }
                else if (object.elementType == 0x20)
                    object.value[1] = uint8_t(seed + n);
                objects.push_back(object);
            }
            speaker ? target.stores->PutSpeaker(n, objects) : target.stores->PutPreset(n, objects);
            if (n > 0)
                target.device->Store().Put(NameObject(n + 9, "Entry " + std::to_string(n)));
        }
        // The handler reloads the device to learn the names.
        const int loads = handler.LoadsDone();
        handler.ChangeDeviceState(device::CDS_RELOAD, 0);
        ASSERT_TRUE(app.gui.RunUntil([&] { return handler.LoadsDone() > loads; }, 5000));
    }
};

// Two simulated devices, a and b, with the handlers first and second that have loaded them.
class LibraryPairTest : public LibraryTransferTest {
protected:
    void SetUp() override { ASSERT_TRUE(first && second); }

    SimLibraryDevice& a = NewDevice();
    SimLibraryDevice& b = NewDevice();
    std::unique_ptr<LibraryTestHandler> first = Connected(a);
    std::unique_ptr<LibraryTestHandler> second = Connected(b);
};

// One simulated device a with the handler that has loaded it.
class LibraryDeviceTest : public LibraryTransferTest {
protected:
    void SetUp() override { ASSERT_TRUE(handler); }

    SimLibraryDevice& a = NewDevice();
    std::unique_ptr<LibraryTestHandler> handler = Connected(a);
};

TEST_F(LibraryPairTest, PresetLibraryMovesFromFileToDeviceAndBackByteForByte)
{
    a.device->Store().Put(sim::SimObject::Ints(5, 10, {2}));
    b.device->Store().Put(sim::SimObject::Ints(5, 10, {1}));
    SeedStores(a, *first, 1);
    SeedStores(b, *second, 0);

    const std::string fileA = Path("a.cdlb"), fileB = Path("b.cdlb");
    ASSERT_EQ(first->ExportLibraryFile(fileA, false), 0);
    model::DeviceObjectMap read;
    std::string plain;
    model::CryptClass2().Crypt(plain, ReadAll(fileA), files.GetGuiFilesKey());
    ASSERT_EQ(model::ParseXML(read, plain, -1, nullptr, true), 0);
    ASSERT_EQ(read.GetCount(), presets + 1);
    EXPECT_EQ(read[0].listname, "Dev_Set");
    EXPECT_EQ(read[2].listname, "Entry 2") << "a file keeps a name up to its first NUL";
    EXPECT_EQ(read[2].comment.rfind("2,", 0), 0u);
    EXPECT_EQ(read.title, "Factory");
    EXPECT_EQ(SimValue(*a.device, 5, 10), 2) << "the active preset is loaded again";

    const int reloads = second->reloads.load();
    ASSERT_EQ(second->ImportLibraryFile(fileA, false), 0);
    for (int n = 1; n <= presets; ++n) {
        const auto stored = b.stores->Preset(n);
        const auto seeded = a.stores->Preset(n);
        ASSERT_EQ(stored.size(), seeded.size());
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i].value, seeded[i].value) << n << "/" << stored[i].id << "," << stored[i].sid;
        EXPECT_EQ(SimText(*b.device, 9, uint16_t(n + 9)), Name16("Entry " + std::to_string(n)));
    }
    EXPECT_EQ(SimText(*b.device, 9, 9), Name16(model::NameWithNumber("Factory", 3)));
    EXPECT_EQ(SimValue(*b.device, 5, 10), 1);
    EXPECT_EQ(second->reloads.load(), reloads + 1);
    EXPECT_TRUE(files.prompts.empty());

    ASSERT_EQ(second->ExportLibraryFile(fileB, false), 0);
    EXPECT_TRUE(ReadAll(fileA) == ReadAll(fileB));
}

TEST_F(LibraryPairTest, SpeakerLibraryMovesFromFileToDeviceAndBackByteForByte)
{
    SeedStores(a, *first, 2);
    const std::string fileA = Path("a.cslb"), fileB = Path("b.cslb");
    ASSERT_EQ(first->ExportLibraryFile(fileA, true), 0);
    ASSERT_EQ(second->ImportLibraryFile(fileA, true), 0);
    for (int n = presets + 1; n <= presets + 2; ++n) {
        const auto stored = b.stores->Speaker(n);
        ASSERT_FALSE(stored.empty()) << n;
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i].value, a.stores->Speaker(n)[i].value);
    }
    EXPECT_EQ(SimText(*b.device, 9, 6), Name16(model::NameWithNumber("Cabinets", 2)));
    ASSERT_EQ(second->ExportLibraryFile(fileB, true), 0);
    EXPECT_TRUE(ReadAll(fileA) == ReadAll(fileB));
}

TEST_F(LibraryPairTest, RefusedSlotStopsTheImportWithAnError)
{
    SeedStores(a, *first, 3);
    const std::string file = Path("a.cdlb");
    ASSERT_EQ(first->ExportLibraryFile(file, false), 0);
    b.stores->RefuseSlot(2);
    device::test::LogCapture log;
    EXPECT_EQ(second->ImportLibraryFile(file, false), -1);
    EXPECT_EQ(files.prompts, std::vector<std::string>{"Error Importing Preset Library From File to DSP"});
    EXPECT_TRUE(log.Contains("Preset Library Update Failed DevId=" + std::to_string(second->GetDeviceKey()) +
                             " Error=-2"));
    EXPECT_FALSE(b.stores->Preset(1).empty());
    EXPECT_TRUE(b.stores->Preset(2).empty());
    EXPECT_TRUE(b.stores->Preset(3).empty());
    EXPECT_TRUE(app.gui.RunUntil([&] { return SimValue(*b.device, 18, 1) == 0; }, 2000)) << "unmuted at the end";
}

TEST_F(LibraryDeviceTest, DeviceLostDuringReadLeavesNoFile)
{
    const std::string file = Path("kept.cdlb");
    WriteAll(file, "old library");
    // The link drops after a few frames of the transfer.
    a.device->Faults().dropAfterFrames = a.device->FramesReceived() + 3;
    EXPECT_LT(handler->ExportLibraryFile(file, false), 0);
    EXPECT_EQ(files.prompts, std::vector<std::string>{"Error Exporting Preset Library From DSP to File"});
    EXPECT_EQ(ReadAll(file), "old library");
    EXPECT_EQ(files.progressEnds, 1);
}

// A silent device never reaches the store: the link's bound (eight keep-alive intervals of a
// second) loses it, and the entry fails then, with no wait after a link that can bring no answer.
// The wait is at least the bound, measured from before the first request; at most the keep-alives
// of the bound, one for where in an interval the first request left, and one for the check after.
TEST_F(LibraryDeviceTest, SilentDeviceFailsTheEntryAfterItsTimeOut)
{
    model::ObjectList entry = LibraryTypeList(presets);
    entry.comment = "1,x,y";
    constexpr int kBoundKeepAlives = 8;
    a.device->Faults().silent = true;
    a.device->ClearReceived();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handler->DumpLibraryToDevice(-1, entry, false), -3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5900));
    EXPECT_LE(KeepAlivesAfterFirstRequest(*a.device), kBoundKeepAlives + 2);
}

TEST_F(LibraryDeviceTest, BadLibraryFilesWriteNothing)
{
    model::DeviceObjectMap good;
    ASSERT_EQ(handler->ReadPresetLibraryFromDevice(good), 0);
    ASSERT_EQ(handler->Wait(2000), 1) << "the read's last writes have reached the device";
    const auto variant = [&](const std::function<void(model::DeviceObjectMap&)>& change) {
        model::DeviceObjectMap copy = good;
        change(copy);
        return model::ToXML(copy, -1, false);
    };
    struct Row {
        const char* name;
        std::string bytes;
        const char* message;
    };
    std::string wrongKey;
    model::CryptClass2().Crypt(wrongKey, model::ToXML(good, -1, false), "another key");
    const Row rows[] = {
        {"empty.dlb", "", "Error Reading File"},
        {"garbage.dlb", "<root><objectlist", "Error Reading File"},
        {"wrongkey.cdlb", wrongKey, "Error Reading File"},
        {"nolists.dlb", variant([](auto& m) { m.Clear(); }), "Error Reading File"},
        {"type.dlb", variant([](auto& m) { m[1].type = 999; }), "Incompatible library type"},
        {"device.dlb", variant([](auto& m) { m[1].name = "OTHER"; }), "Incompatible device"},
        {"slot.dlb", variant([&](auto& m) { m[1].comment = std::to_string(presets + 1) + ",x"; }),
         "Incompatible library"},
        {"noslot.dlb", variant([](auto& m) { m[1].comment = "first,x"; }), "Incompatible library"},
    };
    a.device->ClearReceived();
    for (const Row& row : rows) {
        files.exclamations.clear();
        WriteAll(Path(row.name), row.bytes);
        EXPECT_EQ(handler->ImportLibraryFile(Path(row.name), false), -1) << row.name;
        EXPECT_EQ(files.exclamations, std::vector<std::string>{row.message}) << row.name;
    }
    for (const auto& frame : a.device->ReceivedFrames())
        for (const auto& packet : frame)
            EXPECT_NE(packet.type & 7, iocp::AspKindWrite) << "a write reached the device: " << packet.id << "," << packet.sid;
    EXPECT_TRUE(files.prompts.empty());
}

TEST_F(LibraryDeviceTest, SettingEntryWritesOnlyDeviceSettings)
{
    model::ObjectList entry = LibraryTypeList(presets);
    for (model::ObjectO& object : entry)
        object.SetFlag(model::ObjectFlag::dirty, true);
    entry.listname = "ignored";
    a.device->ClearReceived();
    ASSERT_EQ(handler->DumpLibraryToDevice(0, entry, false), 0);
    std::set<std::pair<int, int>> written;
    for (const auto& frame : a.device->ReceivedFrames())
        for (const auto& packet : frame)
            if ((packet.type & 7) == iocp::AspKindWrite)
                written.insert({packet.id, packet.sid});
    EXPECT_EQ(written, (std::set<std::pair<int, int>>{{6, 8}, {10, 9}, {5, 12}}));
    EXPECT_EQ(handler->DumpLibraryToDevice(-1, entry, false), -4) << "no number in the comment";
}

TEST_F(LibraryPairTest, DialogTransfersRunOnTheJobQueueWithStateChangesOnTheGuiThread)
{
    SeedStores(a, *first, 4);
    files.nextPath = Path("lib.cdlb");
    first->StorePresetLibraryFromDSPToFileDlg();
    ASSERT_TRUE(app.gui.RunUntil([&] { return Exists(Path("lib.cdlb")); }, 10000));
    EXPECT_EQ(first->offGuiCalls.load(), 0);
    first.reset(); // waits for the export's last steps

    int imported = 1;
    const int reloads = second->reloads.load();
    second->QueueLibraryImport(Path("lib.cdlb"), false, [&](int result) { imported = result; });
    EXPECT_TRUE(app.gui.RunUntil([&] { return imported != 1; }, 10000));
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(SimText(*b.device, 9, 9), Name16(model::NameWithNumber("Factory", 3)));
    EXPECT_EQ(second->reloads.load(), reloads + 1);
    EXPECT_EQ(second->offGuiCalls.load(), 0) << "state changes, control commands and mutes belong to the GUI thread";
    EXPECT_TRUE(files.prompts.empty());
    EXPECT_EQ(b.stores->Preset(3).size(), a.stores->Preset(3).size());
}

TEST_F(LibraryPairTest, CancelStopsATransferAfterTheRunningEntry)
{
    SeedStores(a, *first, 5);
    ASSERT_EQ(first->ExportLibraryFile(Path("a.cdlb"), false), 0);

    // Import: cancelled while entry 1 is written; later entries stay out, the device is
    // unmuted and reloaded, and no error is shown.
    files.cancelAtPosition = 1;
    const int reloads = second->reloads.load();
    EXPECT_EQ(second->ImportLibraryFile(Path("a.cdlb"), false), device::CDeviceHandler::kTransferCanceled);
    EXPECT_FALSE(b.stores->Preset(1).empty());
    EXPECT_TRUE(b.stores->Preset(2).empty());
    EXPECT_TRUE(app.gui.RunUntil([&] { return SimValue(*b.device, 18, 1) == 0; }, 2000)) << "unmuted";
    EXPECT_EQ(second->reloads.load(), reloads + 1);
    EXPECT_TRUE(files.prompts.empty());

    // Export: no file from a part of a library.
    files.canceled = false;
    EXPECT_EQ(first->ExportLibraryFile(Path("part.cdlb"), false), device::CDeviceHandler::kTransferCanceled);
    EXPECT_FALSE(Exists(Path("part.cdlb")));
    EXPECT_TRUE(files.prompts.empty());
}

TEST_F(LibraryDeviceTest, RemovingTheDeviceEndsATransferWaitingForTheGuiThread)
{
    SeedStores(a, *handler, 6);
    ASSERT_EQ(handler->ExportLibraryFile(Path("a.cdlb"), false), 0);
    // The import's first mute waits for the GUI thread, which here removes the device instead: the
    // wait gives up and the transfer ends there, neither muting the device nor storing an entry
    // (each store begins with 1 written to (10, 9)). The export's writes are in before the record
    // begins: the device answered a probe sent after them.
    ASSERT_EQ(handler->Wait(3000), 1);
    a.device->ClearReceived();
    handler->QueueLibraryImport(Path("a.cdlb"), false, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    handler.reset();
    EXPECT_EQ(WritesReceived(*a.device, 18, 1), 0) << "muted";
    EXPECT_EQ(WritesReceived(*a.device, 10, 9), 0) << "an entry stored";
}

TEST_F(LibraryDeviceTest, GroupSetupStoreReportsTheDeviceAnswer)
{
    const auto store = [&] {
        int result = 0;
        handler->StoreGroupSetupThen([&](int answer) { result = answer; });
        EXPECT_TRUE(app.gui.RunUntil([&] { return result != 0; }, 5000));
        return result;
    };
    EXPECT_EQ(store(), 1);
    // A store command the device refuses (here: an object of another type) is not a success.
    a.device->Store().Put(sim::SimObject::Floats(5, 12, {0}));
    EXPECT_LT(store(), 0);
    EXPECT_EQ(handler->offGuiCalls.load(), 0);
}

TEST_F(LibraryDeviceTest, DialogsChooseFoldersAndForms)
{
    files.nextPath.clear();
    EXPECT_EQ(handler->LoadPresetLibraryFromFileToDSPDlg(), -1);
    ASSERT_EQ(files.selectors.size(), 1u);
    EXPECT_EQ(files.selectors[0].folder, temp.Path() + "/products/SV-LS2");
    EXPECT_EQ(files.selectors[0].patterns, "*.cdlb");
    handler->StoreSpeakerLibraryFromDSPToFileDlg();
    EXPECT_EQ(files.selectors[1].patterns, "*.cslb");
    EXPECT_EQ(files.selectors[1].title, "Export Speaker Library as");

    // A device type name with path characters does not lead out of the products folder.
    app.debugMode = true;
    auto other = MakeHandler();
    other->SetPhysical();
    other->SetDeviceTypeNameForTest("../../etc");
    other->StorePresetLibraryFromDSPToFileDlg();
    EXPECT_EQ(files.selectors.back().folder, temp.Path() + "/products");
    EXPECT_EQ(files.selectors.back().fileName, "");
    EXPECT_EQ(files.selectors.back().patterns, "*.dlb");
}

} // namespace
} // namespace libfakes

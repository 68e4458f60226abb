// What a connected model writes to its device for the preset commands (load, store, rename),
// what it reads again on a reload, and what a device placed in the rack receives when it
// connects.

#include "ConnectedModel.h"
#include "device/DeviceConstants.h"
#include "device/LibraryFixture.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace model_device_writes {

using namespace modeltests;
using model::Obj;

namespace {

constexpr int kIntWritePacket = 0x19;

// The (id, sid) of the int writes among the packets, in order.
std::vector<std::pair<int, int>> Writes(const std::vector<Packet>& packets)
{
    std::vector<std::pair<int, int>> writes;
    for (const auto& [type, id, sid] : packets)
        if (type == kIntWritePacket)
            writes.emplace_back(id, sid);
    return writes;
}

int DeviceInt(sim::SimDevice& device, int id, int sid)
{
    const auto held = device.Store().Read(uint16_t(id), uint16_t(sid));
    int value = -99999;
    if (held && held->value.size() >= 4)
        std::memcpy(&value, held->value.data(), 4);
    return value;
}

bool InOrder(const std::vector<std::pair<int, int>>& writes, const std::vector<std::pair<int, int>>& wanted)
{
    auto at = writes.begin();
    for (const auto& write : wanted) {
        at = std::find(at, writes.end(), write);
        if (at == writes.end())
            return false;
        ++at;
    }
    return true;
}

TEST(ModelDeviceWrites, PresetLoadStoreAndRenameReachThePhysicalDevice)
{
    libfakes::FakeFiles files; // outlives the handler
    ConnectedModel on(120, "127.0.16.1");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    const int devid = handler.GetDeviceKey();

    on.ClearReceived();
    handler.LoadPreset(3);
    ASSERT_TRUE(on.Settle());
    EXPECT_TRUE(InOrder(Writes(on.Received()), {{5, 10}, {1, 101}}));
    EXPECT_EQ(DeviceInt(on.Device(), 5, 10), 3);

    // A name typed with no preset chosen: the store says so and sends nothing, neither the name
    // nor the store command.
    handler.SetFileServices(&files);
    on.hub.PublishValue<int>(devid, Obj(60001, 21), {0}, 0, nullptr);
    on.hub.PublishValue<char>(devid, Obj(60001, 22), model::StringToFixedBytes("Stage", 16), 0, nullptr);
    on.ClearReceived();
    handler.StorePreset(-1);
    ASSERT_TRUE(on.Settle());
    const std::vector<Packet> received = on.Received();
    EXPECT_EQ(Writes(received), (std::vector<std::pair<int, int>>{}));
    EXPECT_TRUE(std::none_of(received.begin(), received.end(),
                             [](const Packet& packet) { return std::get<1>(packet) == 9; }))
        << "no name written";
    EXPECT_EQ(files.exclamations, std::vector<std::string>{"Choose the preset to store to first"});

    // The store takes the number and the name the page's fields hold.
    on.hub.PublishValue<int>(devid, Obj(60001, 21), {2}, 0, nullptr);
    on.hub.PublishValue<char>(devid, Obj(60001, 22), model::StringToFixedBytes("Stage", 16), 0, nullptr);
    on.ClearReceived();
    handler.StorePreset(-1);
    ASSERT_TRUE(on.Settle());
    EXPECT_TRUE(InOrder(Writes(on.Received()), {{9, 11}, {5, 12}, {5, 12}}));
    EXPECT_EQ(DeviceInt(on.Device(), 5, 12), 0) << "the command ends with 0";

    on.ClearReceived();
    const int changed = on.Value(26, 10) + 3; // a value the device took meanwhile
    on.Device().Store().Put(sim::SimObject::Ints(26, 10, {changed}));
    handler.RenamePreset(1, 5, "Fill");
    ASSERT_TRUE(on.Settle());
    EXPECT_TRUE(InOrder(Writes(on.Received()), {{9, 14}, {5, 12}, {5, 31}}));
    EXPECT_EQ(DeviceInt(on.Device(), 5, 31), 5);
    EXPECT_TRUE(on.RunUntil([&] { return on.Value(26, 10) == changed; }, 5000)) << "the device is read again";
}

TEST(ModelDeviceWrites, ReloadReadsWhatTheDeviceHoldsNow)
{
    ConnectedModel on(110, "127.0.16.2");
    ASSERT_TRUE(on.ConnectAndLoad());
    const int before = on.Value(26, 10);
    on.Device().Store().Put(sim::SimObject::Ints(26, 10, {before + 7}));
    on.Handler().ChangeDeviceState(device::CDS_RELOAD, 0);
    EXPECT_TRUE(on.RunUntil([&] { return on.Value(26, 10) == before + 7; }, 5000));
}

// A device that stands in the rack gets the stored settings (preset number, speakers, system
// parameters) when it connects; one that does not, keeps its own.
TEST(ModelDeviceWrites, ConnectingAPlacedDeviceUploadsItsStoredSettings)
{
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed);
        ConnectedModel on(120, placed ? "127.0.16.3" : "127.0.16.4");
        models::ModelHandler& handler = on.Handler();
        if (placed)
            on.app.placed.insert(handler.GetDeviceKey());
        ASSERT_TRUE(on.ConnectAndLoad());
        ASSERT_TRUE(on.Settle());
        const auto writes = Writes(on.Received());
        const bool uploaded = std::find(writes.begin(), writes.end(), std::pair{5, 10}) != writes.end();
        EXPECT_EQ(uploaded, placed);
    }
}

// The speaker manager's store of a channel reports what the device answered: stored, or no
// answer (a refusal is the speaker manager test's, against the models' simulator); a planned
// device keeps the name at once, and a family without a speaker store reports that it stores none.
TEST(ModelDeviceWrites, AChannelSpeakerStoreReportsTheDevicesAnswer)
{
    ConnectedModel on(120, "127.0.16.9");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    const auto store = [&](int channel, int number) {
        int result = 99;
        handler.StoreChannelSpeakerThen(channel, number, "Wedge", [&result](int outcome) { result = outcome; });
        on.RunUntil([&] { return result != 99; }, device::kWaitAfterStoreMs + 2000);
        return result;
    };
    EXPECT_EQ(store(1, 27), 1);
    EXPECT_EQ(DeviceInt(on.Device(), 5, 31), 27);
    on.Device().Faults().silent = true;
    EXPECT_EQ(store(3, 29), -2);
    on.Device().Faults().silent = false;

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    int result = 99;
    MakeDescribedHandler(120, hub, app, true)->StoreChannelSpeakerThen(0, 25, "A", [&](int r) { result = r; });
    EXPECT_EQ(result, 1);
    MakeDescribedHandler(110, hub, app, false)->StoreChannelSpeakerThen(0, 25, "A", [&](int r) { result = r; });
    EXPECT_EQ(result, 0);
}

} // namespace

} // namespace model_device_writes

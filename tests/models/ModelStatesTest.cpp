// Muting, initialisation and the state requests that need no device.

#include "ModelSimSupport.h"
#include "device/SubscriberFakes.h"
#include "models/ModelFactory.h"

#include <gtest/gtest.h>

namespace {

using model::Obj;
using modeltests::MakeDescribedHandler;

struct StatesFixture : ::testing::Test {
    models::ModelHandler& Make(int type, bool planned = false)
    {
        handler = MakeDescribedHandler(type, hub, app, planned);
        recorder = std::make_unique<fakes::IntRecorder>();
        recorder->SetDispatcher(&hub);
        recorder->Subscribe(handler->GetDeviceKey(), 0xFFFF, 0xFFFF);
        return *handler;
    }
    // The objects published with the given flags, as (id, sub-id, value).
    std::vector<std::tuple<int, int, int>> Published(int flags) const
    {
        std::vector<std::tuple<int, int, int>> out;
        for (const fakes::Seen& seen : recorder->Values())
            if (seen.flags == flags)
                out.emplace_back(int(seen.key & 0xFFFF), int(seen.key >> 16), seen.value);
        return out;
    }
    int Value(int id, int sid)
    {
        int value = -12345;
        handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
        return value;
    }

    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    std::unique_ptr<models::ModelHandler> handler;
    std::unique_ptr<fakes::IntRecorder> recorder;
};

std::vector<std::tuple<int, int, int>> SubRange(int id, int first, int last, int value)
{
    std::vector<std::tuple<int, int, int>> out;
    for (int sid = first; sid <= last; ++sid)
        out.emplace_back(id, sid, value);
    return out;
}

std::vector<std::tuple<int, int, int>> Joined(std::vector<std::tuple<int, int, int>> a,
                                              const std::vector<std::tuple<int, int, int>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(StatesFixture, MuteObjectsOfEveryFamily)
{
    struct Row {
        int type;
        bool mute;
        std::vector<std::tuple<int, int, int>> objects;
    };
    const auto inputs = [](int value) { return std::vector<std::tuple<int, int, int>>{{100, 20, value}, {101, 20, value}}; };
    const Row rows[] = {
        {110, true, SubRange(22, 10, 10, 1)},
        {120, true, SubRange(22, 10, 13, 1)},
        {112, false, SubRange(22, 10, 11, 0)},
        {99, true, SubRange(22, 14, 17, 1)},
        {109, true, SubRange(22, 14, 17, 1)},
        {123, true, SubRange(22, 14, 21, 1)},
        {101, false, SubRange(22, 14, 21, 0)},
        {106, true, inputs(1)},
        {106, false, Joined(inputs(0), SubRange(22, 14, 21, 0))},
        {125, true, inputs(1)},
        {115, false, Joined(inputs(0), SubRange(22, 14, 29, 0))},
        {116, true, SubRange(22, 40, 51, 1)}, // RWB200
        {119, true, SubRange(22, 40, 45, 1)},
    };
    for (const Row& row : rows) {
        Make(row.type).SetMute(row.mute);
        auto published = Published(0x300);
        // A beam model's input mutes also move the effective mutes its group slots compute.
        if (std::get<0>(row.objects.front()) == 100)
            std::erase_if(published, [](const auto& p) { return std::get<0>(p) == 22 && std::get<1>(p) < 14; });
        EXPECT_EQ(published, row.objects) << row.type << " " << row.mute;
    }
}

TEST_F(StatesFixture, RequestsWithoutADevice)
{
    models::ModelHandler& handler = Make(107);
    for (int request : {0, 12, 14, 99})
        EXPECT_EQ(handler.ChangeDeviceState(request, 0), -1) << request;
    // A reconnect of an idle link clears the flags and asks the link to reconnect.
    handler.SetStatusFlag(device::StatusOnline, true);
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_RECONNECT, 0), 0);
    EXPECT_EQ(handler.GetStatus() & (device::StatusConnected | device::StatusOnline), 0u);
    EXPECT_EQ(Value(60001, 43), 0);
    // A disconnect empties the retry budget; a load of the output preset fails without a link.
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_DISCONNECT, 0), 0);
    EXPECT_EQ(handler.RetriesLeft(), 0);
    handler.SetStatusFlag(device::StatusOnline, true);
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_LOADOUTPRESET, 2), -3);
    EXPECT_EQ(handler.GetStatus() & device::StatusOnline, 0u);
    EXPECT_EQ(Value(5, 9), 2);
    // The program's in-step mark brings no device online that has not answered a load on a link.
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_ONLINE, 0), 0);
    EXPECT_EQ(Value(60001, 43), 0);
    EXPECT_EQ(handler.GetStatus() & device::StatusOnline, 0u);
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_PARAMDIRTY, 0), 0);
    EXPECT_EQ(Value(60001, 43), 0);
}

TEST_F(StatesFixture, InitialisationTakesTheDeviceCountsAndSetsUpPlannedArrays)
{
    models::ModelHandler& kelo88 = Make(123);
    EXPECT_EQ(kelo88.GetPresetCount(), 24);
    EXPECT_EQ(kelo88.GetSpeakerCount(), 0); // a type without speakers drops the device's count
    EXPECT_EQ(kelo88.GetGroupSlotCount(), 5);

    // The planned beam arrays: the speaker count from the type name, or VORQ's eight. The
    // handler hears its own set-up, so beam 1's width follows the element count.
    struct Array {
        int type;
        int base;
        int speakers;
        float widthMin;
        float widthMax;
    };
    for (const Array a : {Array{106, 14, 12, 17, 60}, {125, 14, 8, 17, 60}, {115, 16, 48, 3, 20}}) {
        SCOPED_TRACE(a.type);
        Make(a.type, true);
        EXPECT_EQ(Value(15, 21), a.speakers);
        EXPECT_EQ(Value(a.base, 16), a.speakers);
        EXPECT_EQ(Value(a.base, 26), 0);
        const auto list = hub.FindObjectList(handler->GetDeviceKey());
        EXPECT_EQ(list->FindObjectT<int>(Obj(uint16_t(a.base), 16).Key())->max, a.speakers);
        const auto* width = list->FindObjectT<float>(Obj(uint16_t(a.base), 13).Key());
        EXPECT_EQ(width->min, a.widthMin);
        EXPECT_EQ(width->max, a.widthMax);
    }
}

// The resets of a planned device reach the handler's own callbacks: a packed selector set back
// to its default is unpacked into its display selectors.
TEST_F(StatesFixture, PlannedDeviceUnpacksTheSelectorsItResets)
{
    auto list = std::make_unique<model::ObjectList>(*modeltests::DescribedType(120));
    list->FindObjectT<int>(Obj(7, 70).Key())->def = 0x04030201;
    device::DeviceInfo info;
    info.Type = 120;
    info.DevName = list->name;
    info.devid = hub.AddObjectList(std::move(list));
    handler.reset(dynamic_cast<models::ModelHandler*>(models::CreateModelHandler(info, &hub, app.Services()).release()));
    handler->InitDevice();
    EXPECT_EQ(Value(7, 70), 0x04030201);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Value(61008, 14 + k), k + 1) << k;
}

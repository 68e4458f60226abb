#include "ConnectedModel.h"
#include "base/Log.h"
#include "device/SubscriberFakes.h"
#include "model/ObjectT.h"
#include "models/LiveStatusDecoder.h"
#include "models/LivePoller.h"
#include "models/ModelFactory.h"
#include "models/OutputResetHelpers.h"
#include "models/PackedSelectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace modeltests;
using model::Obj;

namespace {

constexpr int kRead = 0x18;

struct Settings final : models::LiveDataSettings {
    bool IsAutomaticReconnect() const override { return automatic; }
    bool IsLibraryUpdateRunning() const override { return updating; }
    bool automatic = true;
    bool updating = false;
};

int Reads(const std::vector<Packet>& packets, int id, int sid)
{
    return int(std::count(packets.begin(), packets.end(), Packet{kRead, id, sid}));
}

} // namespace

TEST(ModelLiveDataTest, StatusReadsFollowTheFamilysBatches)
{
    ConnectedModel on(120, "127.0.15.1");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    Settings settings;
    handler.SetLiveDataSettings(&settings);
    on.ClearReceived();
    for (int call = 0; call < 99; ++call)
        handler.PopulateLiveData();
    ASSERT_TRUE(on.Settle());
    std::vector<Packet> received = on.Received();
    EXPECT_EQ(Reads(received, 6, 90), 9);
    EXPECT_EQ(Reads(received, 8, 15), 9);
    EXPECT_EQ(Reads(received, 6, 80), 0);
    handler.PopulateLiveData();
    ASSERT_TRUE(on.Settle());
    received = on.Received();
    EXPECT_EQ(Reads(received, 6, 80), 1);
    EXPECT_EQ(Reads(received, 6, 4), 1);
    EXPECT_EQ(Reads(received, 6, 90), 10);

    // While the library updater runs nothing is read.
    settings.updating = true;
    on.ClearReceived();
    for (int call = 0; call < 100; ++call)
        handler.PopulateLiveData();
    ASSERT_TRUE(on.Settle());
    EXPECT_EQ(Reads(on.Received(), 6, 90), 0);
}

TEST(ModelLiveDataTest, HeldBackValuesReachTheirWidgetsOnceAtTheNextTick)
{
    ConnectedModel on(110, "127.0.15.2");
    models::ModelHandler& handler = on.Handler();
    fakes::IntRecorder widget;
    widget.SetDispatcher(&on.hub);
    widget.Subscribe(handler.GetDeviceKey(), 26, 10);
    // A device answer on a worker thread stores the value; the widget hears it at the tick.
    std::thread([&] { handler.DeviceData_Change(Obj(26, 10), 7, 1); }).join();
    EXPECT_TRUE(widget.Values().empty());
    handler.PopulateLiveData();
    ASSERT_EQ(widget.Values().size(), 1u);
    EXPECT_EQ(widget.Values()[0].value, 7);
    // Nothing changed since: the next tick tells nobody.
    handler.PopulateLiveData();
    EXPECT_EQ(widget.Values().size(), 1u);
}

TEST(ModelLiveDataTest, IdentifyDisplayGoesOffAfterTwoSeconds)
{
    fakes::FakeApp app;
    model::CDispatchBase hub;
    const model::ObjectList* list = DescribedType(99);
    ASSERT_NE(list, nullptr);
    device::DeviceInfo info;
    info.Type = 99;
    info.Con.Mac = {0x02, 0x00, 0x7F, 0x00, 0x0F, 0x03};
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(*list));
    auto handler = models::CreateModelHandler(info, &hub, app.Services());
    handler->SetPhysical();
    handler->InitDevice();
    auto shown = [&] {
        int value = -1;
        handler->GetObjValueI32(info.devid, 60000, 255, value);
        return value;
    };
    handler->BroadcastNotify("02:00:7f:00:0f:03");
    ASSERT_EQ(shown(), 1);
    int steps = 0;
    while (shown() == 1 && steps < 100) {
        handler->PopulateLiveData();
        ++steps;
    }
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(steps, 20); // the second short-counter step
}

TEST(ModelLiveDataTest, ALostLinkReconnectsWithinTheRetryBudget)
{
    ConnectedModel on(124, "127.0.15.4");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    Settings settings;
    handler.SetLiveDataSettings(&settings);
    const int budget = handler.RetriesLeft();
    ASSERT_GT(budget, 0);

    // The device drops the link; the live-data ticks bring it back.
    std::atomic<int> lost{0};
    base::SetLogSink([&](std::string_view line) { lost += line.find("OnConChange: DisConnect") != line.npos; });
    base::SetLogLevel(base::LogDebug);
    on.Device().Faults().dropAfterFrames = 1;
    handler.SendWriteI32(26, 10, 1);
    const bool dropped = on.RunUntil([&] { return lost.load() > 0; });
    on.Device().Faults().dropAfterFrames = 0;
    base::SetLogSink({});
    base::SetLogLevel(base::LogNone);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(on.RunUntil([&] {
        handler.PopulateLiveData();
        return handler.IsConnected() && (handler.GetStatus() & device::StatusOnline);
    }, 5000));

    // With the device gone from its address, every tenth tick spends one attempt until the
    // budget is used up.
    std::string error;
    ASSERT_TRUE(on.Simulator().MoveDevice(0, "127.0.15.99", error)) << error;
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected() && !handler.IsReconnecting(); }, 5000));
    const int before = handler.RetriesLeft();
    ASSERT_GT(before, 0);
    int attempts = 0;
    for (int call = 0; call < 10 * (before + 3); ++call) {
        const int left = handler.RetriesLeft();
        handler.PopulateLiveData();
        attempts += handler.RetriesLeft() < left;
        on.RunUntil([&] { return !handler.IsReconnecting(); }, 3000);
    }
    EXPECT_EQ(attempts, before);
    EXPECT_EQ(handler.RetriesLeft(), 0);
    EXPECT_FALSE(handler.IsConnected());

    // Without the user's option a lost device stays lost.
    settings.automatic = false;
    handler.ChangeDeviceState(device::CDS_DISCONNECT, 0);
    for (int call = 0; call < 30; ++call)
        handler.PopulateLiveData();
    EXPECT_FALSE(handler.IsReconnecting());
}

TEST(ModelLiveDataTest, ResetRequestsReachTheDevice)
{
    ConnectedModel on(110, "127.0.15.5");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    const int devid = handler.GetDeviceKey();
    on.hub.PublishValue<int>(devid, Obj(26, 10), {-120}, 0, nullptr);
    ASSERT_TRUE(on.Settle());
    on.ClearReceived();
    EXPECT_EQ(handler.RequestChannelData(2, 0), 0);
    EXPECT_EQ(handler.RequestChannelData(7, 0), -1);
    ASSERT_TRUE(on.Settle());
    const auto* gain = on.hub.FindObjectList(devid)->FindObjectT<int>(Obj(26, 10).Key());
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->data[0], gain->def);
    const std::vector<Packet> received = on.Received();
    EXPECT_NE(std::find(received.begin(), received.end(), Packet{0x19, 26, 10}), received.end());
}

// Every object the write path, the live-data cycle, the status decoding, the resets and the
// packed selectors of a family use is in the family's description.
TEST(ModelLiveDataTest, EveryObjectTheHelpersUseIsDescribed)
{
    fakes::FakeApp app;
    model::CDispatchBase hub;
    for (int type = 99; type <= 126; ++type) {
        const model::ObjectList* list = DescribedType(type);
        if (!models::HasModelHandler(type) || !list)
            continue;
        device::DeviceInfo info;
        info.Type = type;
        info.DevName = list->name;
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(*list));
        auto owner = models::CreateModelHandler(info, &hub, app.Services());
        auto* handler = dynamic_cast<models::ModelHandler*>(owner.get());
        ASSERT_NE(handler, nullptr);
        const models::Family family = handler->GetFamily();
        std::vector<Obj> used{Obj(60000, 255), Obj(60001, 28), Obj(9, 6), Obj(9, 8), Obj(9, 9)};
        models::LivePoller poller(family);
        for (int call = 0; call < 100; ++call)
            for (const Obj key : poller.Step(true, false).reads)
                used.push_back(key);
        const models::LiveStatusDecoder decoder(family, handler->GetInputCount(), handler->GetOutputCount());
        for (int sid = 100; sid <= 103; ++sid) {
            used.push_back(Obj(48, uint16_t(sid)));
            for (int n = 0; n <= 32; ++n)
                for (const models::ObjectValue& v : decoder.DecodeInts(sid, std::vector<int>(size_t(n), 0)))
                    used.push_back(v.key);
        }
        used.push_back(Obj(48, 104));
        for (int n = 0; n <= 32; ++n)
            for (const models::ObjectValue& v : decoder.DecodeFloats(std::vector<float>(size_t(n), 0.0f)))
                used.push_back(v.key);
        const models::ChannelResets resets(family, handler->GetOutputCount());
        for (const Obj key : resets.KeysFor(1, 0).value_or(models::KeyList{}))
            used.push_back(key);
        if (family == models::Family::Kelo44 || family == models::Family::Kelo24 || family == models::Family::KELO3
            || family == models::Family::KELO88) {
            for (int sid = 70; sid <= (family == models::Family::KELO88 ? 74 : 73); ++sid)
                used.push_back(Obj(7, uint16_t(sid)));
            for (int sid : {100, 101, 102})
                used.push_back(Obj(61008, uint16_t(sid)));
        }
        if (family == models::Family::Kelo44 || family == models::Family::Kelo24 || family == models::Family::KELO3)
            for (int sid = 14; sid <= 26; ++sid)
                used.push_back(Obj(61008, uint16_t(sid)));
        std::sort(used.begin(), used.end(), [](Obj a, Obj b) { return a.Key() < b.Key(); });
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (const Obj key : used)
            EXPECT_NE(list->FindObject(key.Key()), nullptr)
                << type << " " << models::ClassName(family) << " (" << key.id << "," << key.sid << ")";
    }
}

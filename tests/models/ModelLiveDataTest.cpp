#include "ConnectedModel.h"
#include "base/Log.h"
#include "IOCP/IOCPConstants.h"
#include "device/SubscriberFakes.h"
#include "model/ObjectT.h"
#include "models/LiveStatusDecoder.h"
#include "models/LivePoller.h"
#include "models/ModelFactory.h"
#include "models/OutputResetHelpers.h"
#include "models/PackedSelectors.h"
#include "sim/BuiltinObjects.h"
#include "sim/DeviceModel.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <optional>
#include <atomic>
#include <thread>
#include <utility>

using namespace modeltests;
using model::Obj;

namespace {

constexpr int kRead = 0x18;

int Reads(const std::vector<Packet>& packets, int id, int sid)
{
    return int(std::count(packets.begin(), packets.end(), Packet{kRead, id, sid}));
}

} // namespace

TEST(ModelLiveDataTest, StatusReadsFollowTheFamilysBatches)
{
    ConnectedModel on(120, "127.0.15.1");
    iocp::LinkTiming quickFrames; // each call's batch leaves at once
    quickFrames.flushDelayMs = 1;
    on.Handler().Connection().SetLinkTiming(quickFrames);
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    LiveSettings settings;
    handler.SetLiveDataSettings(&settings);
    on.ClearReceived();
    // Each call's batch is answered before the next call, as a device keeping up with the cycle
    // does (a batch waits while the last one is not answered).
    const auto call = [&] {
        handler.PopulateLiveData();
        return on.RunUntil([&] { return !handler.LiveBatchWaits(); });
    };
    for (int calls = 0; calls < 99; ++calls)
        ASSERT_TRUE(call());
    std::vector<Packet> received = on.Received();
    EXPECT_EQ(Reads(received, 6, 90), 9);
    EXPECT_EQ(Reads(received, 8, 15), 9);
    EXPECT_EQ(Reads(received, 6, 80), 0);
    ASSERT_TRUE(call());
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

namespace {

// Ticks of the live-data cycle, ten to a second of the cycle's own time, each waiting until an
// attempt it started has ended; stops early when done holds. The ticks it took.
int Ticks(ConnectedModel& on, int ticks, const std::function<bool()>& done = {})
{
    models::ModelHandler& handler = on.Handler();
    for (int tick = 1; tick <= ticks; ++tick) {
        handler.PopulateLiveData();
        on.RunUntil([&] { return !handler.IsReconnecting(); }, 3000);
        on.RunUntil([] { return false; }, 1);
        if (done && done())
            return tick;
    }
    return ticks;
}

bool Online(models::ModelHandler& handler)
{
    return (handler.GetStatus() & (device::StatusConnected | device::StatusOnline))
           == (device::StatusConnected | device::StatusOnline);
}

} // namespace

TEST(ModelLiveDataTest, ADeviceAwayForHalfAMinuteIsOnlineAgainSecondsAfterItsReturn)
{
    ConnectedModel on(124, "127.0.15.4");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    LiveSettings settings;
    handler.SetLiveDataSettings(&settings);
    const int budget = handler.RetriesLeft();
    ASSERT_EQ(budget, on.app.maxRetries);

    // The device goes away (its address answers no more) for 30 s of the cycle's time.
    std::string error;
    ASSERT_TRUE(on.Simulator().MoveDevice(0, "127.0.15.99", error)) << error;
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 5000));
    Ticks(on, 300);
    EXPECT_FALSE(handler.IsConnected());
    EXPECT_EQ(handler.RetriesLeft(), budget) << "half a minute is within the first round, spent once over";

    // Back at its address, it is online again within the longest gap between attempts.
    ASSERT_TRUE(on.Simulator().MoveDevice(0, "127.0.15.4", error)) << error;
    const int ticks = Ticks(on, 100, [&] { return Online(handler); });
    EXPECT_TRUE(Online(handler));
    EXPECT_LE(ticks, 10 * (models::ReconnectPacing::kLongestGap + 1));
    EXPECT_EQ(handler.RetriesLeft(), budget) << "an answering device refills the budget";

    // Gone for good, it is tried for as many rounds as the budget buys, then left alone.
    ASSERT_TRUE(on.Simulator().MoveDevice(0, "127.0.15.98", error)) << error;
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 5000));
    Ticks(on, 10 * budget * models::ReconnectPacing::kRoundChecks + 100);
    EXPECT_EQ(handler.RetriesLeft(), 0);
    EXPECT_EQ(on.Simulator().Device(0).Connections(), 2) << "no attempt reached the old address";
    ASSERT_TRUE(on.Simulator().MoveDevice(0, "127.0.15.4", error)) << error;
    Ticks(on, 100);
    EXPECT_FALSE(handler.IsConnected()) << "after the budget the user reconnects";

    // The user's reconnect brings it back; without the user's option a lost device stays lost.
    handler.ChangeDeviceState(device::CDS_RECONNECT, 0);
    ASSERT_TRUE(on.RunUntil([&] { return Online(handler); }, 5000));
    settings.automatic = false;
    handler.ChangeDeviceState(device::CDS_DISCONNECT, 0);
    Ticks(on, 30);
    EXPECT_FALSE(handler.IsReconnecting());
    EXPECT_FALSE(handler.IsConnected());
}

TEST(ModelLiveDataTest, AnotherDeviceAtTheAddressGetsNothingOfTheEntryUnasked)
{
    ConnectedModel on(124, "127.0.15.7");
    models::ModelHandler& handler = on.Handler();
    on.Device().Store().Put(sim::SimObject::Ints(1, 3, {500}));
    handler.SetConnectionAndSerial(handler.GetDeviceInfo().Con, 500);
    ASSERT_TRUE(on.ConnectAndLoad());
    LiveSettings settings;
    handler.SetLiveDataSettings(&settings);

    // The same device comes back: loaded again.
    on.Device().Faults().dropAfterFrames = 1;
    handler.SendWriteI32(26, 10, 1);
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 5000));
    on.Device().Faults().dropAfterFrames = 0;
    Ticks(on, 100, [&] { return Online(handler); });
    ASSERT_TRUE(Online(handler));
    EXPECT_EQ(handler.ReplacedBySerial(), 0);

    // Another device takes the address: the entry says so, loads nothing, pushes nothing.
    on.Device().Store().Put(sim::SimObject::Ints(1, 3, {777}));
    on.Device().Faults().dropAfterFrames = 1;
    handler.SendWriteI32(26, 10, 1);
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 5000));
    on.Device().Faults().dropAfterFrames = 0;
    on.ClearReceived();
    Ticks(on, 100, [&] { return handler.ReplacedBySerial() != 0; });
    ASSERT_TRUE(on.Settle());
    EXPECT_EQ(handler.ReplacedBySerial(), 777);
    EXPECT_FALSE(handler.GetStatus() & device::StatusOnline);
    for (const Packet& packet : on.Received())
        EXPECT_FALSE(std::get<0>(packet) == 0x19 && std::get<1>(packet) != 10)
            << "a write of (" << std::get<1>(packet) << "," << std::get<2>(packet) << ")";
    // Nor does the live cycle read the other device into the entry.
    on.ClearReceived();
    Ticks(on, 30);
    ASSERT_TRUE(on.Settle());
    for (const Packet& packet : on.Received())
        EXPECT_TRUE(std::get<1>(packet) == 0) << "a request of (" << std::get<1>(packet) << "," << std::get<2>(packet) << ")";

    // "Reload" takes the new device into the entry.
    handler.ChangeDeviceState(device::CDS_RELOAD, 0);
    ASSERT_TRUE(on.RunUntil([&] { return Online(handler); }, 5000));
    EXPECT_EQ(handler.ReplacedBySerial(), 0);
    EXPECT_EQ(handler.GetDeviceInfo().Serial, 777);
}

// A Reload of a device that answers slowly: a few values, one each 50 ms, so that the live reads
// the cycle sends behind the load wait a while after its end marker was answered. Connected, not
// online and its indicator off while the values come; online only once the live values read
// behind the load have come as well, so that the readings shown then are read after the load.
TEST(ModelLiveDataTest, AReloadIsOnlineOnceItsValuesAndTheLiveReadsBehindThemAreIn)
{
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    sim::SimDevice* device = simulator.AddDevice("127.0.15.8", 0, 110, error);
    ASSERT_NE(device, nullptr) << error;
    simulator.Start();
    const std::unique_ptr<models::ModelHandler> made = MakeDescribedHandler(110, hub, app);
    models::ModelHandler& handler = *made;
    iocp::LinkTiming quickFrames; // each call's batch leaves at once
    quickFrames.flushDelayMs = 1;
    handler.Connection().SetLinkTiming(quickFrames);
    LiveSettings settings;
    handler.SetLiveDataSettings(&settings);
    const auto online = [&] { return Online(handler); };
    ASSERT_EQ(handler.Connection().Connect(0, device->Address(), device->Port()), 0);
    ASSERT_TRUE(app.gui.RunUntil(online, 5000));
    ASSERT_EQ(handler.Wait(3000), 1);
    const auto indicator = [&] {
        int value = -1;
        handler.GetObjValueI32(handler.GetDeviceKey(), 60001, 43, value);
        return value;
    };

    device->Faults().answerPaceMs = 50;
    FirstMoments liveOwed({[&] { return online() && handler.LiveBatchWaits(); }});
    handler.ChangeDeviceState(device::CDS_RELOAD, 0);
    EXPECT_EQ(handler.GetStatus() & (device::StatusConnected | device::StatusOnline), uint32_t(device::StatusConnected));
    EXPECT_EQ(indicator(), 0);
    handler.PopulateLiveData(); // the cycle's reads leave behind the load
    ASSERT_TRUE(handler.LiveBatchWaits());
    ASSERT_TRUE(app.gui.RunUntil([&] { return online() && indicator() == 1; }, 10000));
    EXPECT_FALSE(handler.LiveBatchWaits());
    EXPECT_FALSE(liveOwed.When(0)) << "online while the live reads sent behind the load still waited";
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

namespace {

// How the live blocks reached the device: how often each was read, and how many frames held any.
struct LiveReads {
    std::vector<int> perBlock;
    int frames = 0;
};

LiveReads LiveReadsOf(sim::SimDevice& device, models::Family family)
{
    const auto blocks = models::LivePoller::LiveBlocks(family);
    LiveReads reads{std::vector<int>(blocks.size(), 0), 0};
    for (const auto& frame : device.ReceivedFrames()) {
        bool holdsLive = false;
        for (const sim::ReceivedPacket& p : frame)
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (p.type == kRead && p.id == blocks[i].id && p.sid == blocks[i].sid) {
                    ++reads.perBlock[i];
                    holdsLive = true;
                }
        reads.frames += holdsLive;
    }
    return reads;
}

// A call that ends within this time after it began has all its reads in the frame the link
// coalesces for its flush delay; a call that was paused longer may see that frame go out between
// two of its reads.
constexpr auto kWithinFlushDelay = std::chrono::milliseconds(iocp::kFlushDelayMs / 2);

} // namespace

TEST(ModelLiveDataTest, TheLiveCycleReadsEachFamilysLiveBlocksAndItsMetersFollowTheProgramme)
{
    const int types[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116};
    int host = 1;
    for (const int type : types) {
        FamilyOnSim on(type, "127.0.16." + std::to_string(host++));
        ASSERT_TRUE(on.ConnectAndLoad()) << type;
        const models::Family family = on.handler->GetFamily();
        SCOPED_TRACE(std::string(models::ClassName(family)));
        sim::DeviceModel& model = *on.simulator.Model(0);
        // The programme stands at a loud moment: the first output limits.
        const std::optional<double> loud = model.HoldProgrammeWhereLimiting();
        ASSERT_TRUE(loud) << "the first output limits now and then";
        const sim::LiveStatus::Moment moment = model.Live()->At(*loud, on.device->Store());

        // Every call reads the live blocks, together in one frame; the answers reach the
        // meters at a following call.
        const std::vector<int> eachOnce(models::LivePoller::LiveBlocks(family).size(), 1);
        const int calls = 13;
        for (int call = 0; call < calls; ++call) {
            on.device->ClearReceived();
            const auto began = std::chrono::steady_clock::now();
            on.handler->PopulateLiveData();
            const bool quick = std::chrono::steady_clock::now() - began < kWithinFlushDelay;
            ASSERT_EQ(on.handler->Wait(3000), 1);
            const LiveReads reads = LiveReadsOf(*on.device, family);
            EXPECT_EQ(reads.perBlock, eachOnce) << "call " << call << ": every live block read once";
            if (quick) {
                EXPECT_EQ(reads.frames, 1) << "call " << call << ": one frame holds all live blocks";
            }
        }
        EXPECT_EQ(on.Value(61004, 100), moment.outputs[0]);
        EXPECT_EQ(on.Value(61004, 300), 1) << "limit lamp of output 1";
        EXPECT_EQ(on.Value(61004, 0), moment.inputs[0]);

        // While the library updater writes, the cycle reads nothing.
        on.settings.updating = true;
        on.device->ClearReceived();
        for (int call = 0; call < 20; ++call)
            on.handler->PopulateLiveData();
        ASSERT_EQ(on.handler->Wait(3000), 1);
        EXPECT_EQ(LiveReadsOf(*on.device, family).frames, 0);
    }
}

// A device of any family whose process stops (its socket stays open, nothing answers) while its
// page is shown, the live cycle reading its live blocks at every tick: the link drops within the
// keep-alive bound although frames go out all the time; reconnects reach the socket but the
// device is never online; once it answers it is online again.
TEST(ModelLiveDataTest, AHungDeviceOfEveryFamilyIsShownOfflineWithinTheKeepAliveBoundUntilItAnswers)
{
    const int types[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116};
    const iocp::LinkTiming timing = HangTestTiming();
    const auto bound = AnswerBound(timing);
    std::vector<std::unique_ptr<FamilyOnSim>> families;
    int host = 30;
    for (const int type : types) {
        families.push_back(std::make_unique<FamilyOnSim>(type, "127.0.16." + std::to_string(host++)));
        families.back()->handler->Connection().SetLinkTiming(timing);
    }
    const auto name = [](FamilyOnSim& on) { return std::string(models::ClassName(on.handler->GetFamily())); };
    const auto online = [](FamilyOnSim& on) {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (on.handler->GetStatus() & both) == both;
    };
    for (auto& on : families) {
        ASSERT_TRUE(on->ConnectAndLoad()) << on->list->name;
        ASSERT_TRUE(on->app.gui.RunUntil([&] { return online(*on); }, 5000)) << on->list->name;
    }
    // One tick of the live cycle for every device, ten times as fast as the program's own.
    constexpr auto kTick = std::chrono::milliseconds(10);
    std::atomic<int> ticks{0};
    const auto tick = [&] {
        for (auto& on : families) {
            on->handler->PopulateLiveData();
            on->app.gui.RunDue();
        }
        std::this_thread::sleep_for(kTick);
        ++ticks;
    };

    // Every device hangs before the live cycle read anything: the first read it leaves unanswered
    // is the one of its first tick, and the bound runs from there. Whether it is shown offline is
    // looked at by a thread of its own, so that slow ticks do not delay what is seen; the time is
    // counted in ticks of the cycle, each at least its period long, which a starved machine makes
    // later, never more.
    std::vector<int> connections(families.size());
    std::vector<int> ticksToOffline(families.size(), -1);
    std::vector<std::function<bool()>> offline;
    for (std::size_t i = 0; i < families.size(); ++i) {
        families[i]->device->Faults().silent = true;
        connections[i] = families[i]->device->Connections();
        offline.push_back([&on = *families[i], &online, &ticks, &seen = ticksToOffline[i]] {
            if (online(on))
                return false;
            seen = ticks.load();
            return true;
        });
    }
    const FirstMoments shownOffline(std::move(offline));
    for (auto& on : families) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    const auto hung = std::chrono::steady_clock::now();
    while (!shownOffline.AllHeld() && std::chrono::steady_clock::now() - hung < bound * 40)
        tick();
    for (std::size_t i = 0; i < families.size(); ++i) {
        ASSERT_TRUE(shownOffline.When(i)) << name(*families[i]) << " stays online";
        EXPECT_LE(ticksToOffline[i], (bound + std::chrono::milliseconds(600)) / kTick) << name(*families[i]);
    }

    // While hung, a reconnect reaches the socket, its link drops again, and the device is never
    // shown online. A reconnect comes every few ticks and its link drops within the bound: the
    // wait gives several reconnect rounds of ticks and several bounds (with the answer slack), so
    // a loaded machine's slow ticks and late connects still fit. Each device counts once it was
    // seen so: the devices reconnect each in its own rhythm, so all of them need not be between
    // links at one moment.
    std::vector<bool> seenDropped(families.size());
    const auto reconnectedAndDropped = [&] {
        for (std::size_t i = 0; i < families.size(); ++i)
            if (families[i]->device->Connections() > connections[i] && !families[i]->handler->IsConnected())
                seenDropped[i] = true;
        return std::all_of(seenDropped.begin(), seenDropped.end(), [](bool seen) { return seen; });
    };
    const int reconnectTicks = 6 * models::LivePoller::kReconnectPeriod;
    const auto dropTime = 10 * (bound + std::chrono::milliseconds(600));
    for (auto [start, ticks] = std::pair{std::chrono::steady_clock::now(), 0};
         !reconnectedAndDropped() && (ticks < reconnectTicks || std::chrono::steady_clock::now() - start < dropTime);
         ++ticks) {
        tick();
        // Shown online is linked and online: the link's bit drops at once, the life's once the
        // GUI thread hears of it.
        for (auto& on : families)
            EXPECT_FALSE(online(*on)) << name(*on);
    }
    reconnectedAndDropped();
    for (std::size_t i = 0; i < families.size(); ++i)
        EXPECT_TRUE(seenDropped[i]) << name(*families[i]) << ": connections " << connections[i] << " -> "
                                    << families[i]->device->Connections() << ", link "
                                    << (families[i]->handler->IsConnected() ? "up" : "down");
    for (auto& on : families)
        EXPECT_EQ(on->Value(60001, 43), 0) << name(*on) << ": the online indicator stays off";

    for (auto& on : families)
        on->device->Faults().silent = false;
    // A link opened while hung drops within the bound, the next attempt follows within the longest
    // gap of the pacing, and the device loads: a few bounds.
    const auto back = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - back < 5 * bound
           && !std::all_of(families.begin(), families.end(), [&](auto& on) { return online(*on); }))
        tick();
    for (auto& on : families) {
        EXPECT_TRUE(online(*on)) << name(*on);
        EXPECT_EQ(on->Value(60001, 43), 1) << name(*on);
    }
}

// A channel's temperature comes with the live readings, and the device also holds the object:
// the device's own value, which a reload brings, gives way to the reading at the next poll.
TEST(ModelLiveDataTest, AReadingTheDeviceAlsoAnsweredIsShownAgainAtTheNextPoll)
{
    FamilyOnSim on(107, "127.0.16.40");
    ASSERT_TRUE(on.ConnectAndLoad());
    sim::DeviceModel& model = *on.simulator.Model(0);
    model.HoldProgrammeAt(5.0);
    const auto poll = [&] {
        for (int call = 0; call < 2; ++call) { // the answers reach the objects at the next call
            on.handler->PopulateLiveData();
            ASSERT_EQ(on.handler->Wait(3000), 1);
        }
    };
    poll();
    const int warm = on.Value(90, 8);
    ASSERT_GT(warm, 20) << "output 1's temperature from the readings";
    on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Value(90, 8) != warm; }, 3000)) << "the device's own value";
    poll();
    EXPECT_EQ(on.Value(90, 8), warm);
}

// A lost device shows its live values as it did before its first answer, as its online
// indicator does: the meters, lamps and readings its pages show take their described defaults.
TEST(ModelLiveDataTest, ALostDeviceShowsItsLiveValuesAsBeforeItsFirstAnswer)
{
    const int types[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116};
    int host = 50;
    for (const int type : types) {
        FamilyOnSim on(type, "127.0.16." + std::to_string(host++));
        ASSERT_TRUE(on.ConnectAndLoad()) << type;
        SCOPED_TRACE(std::string(models::ClassName(on.handler->GetFamily())));
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return (on.handler->GetStatus() & device::StatusOnline) != 0; }, 5000));
        ASSERT_TRUE(on.simulator.Model(0)->HoldProgrammeWhereLimiting());
        ASSERT_TRUE(on.TakeLiveValues());
        const model::ObjectList& described = *on.list;
        const auto described_ = [&](Obj key) {
            return dynamic_cast<const model::ObjectT<int>&>(*described.FindObject(key.Key())).def;
        };
        ASSERT_NE(on.Value(61004, 100), described_(Obj(61004, 100))) << "the first output's meter moves";
        ASSERT_EQ(on.Value(61004, 300), 1) << "the first output's limit lamp is lit";
        std::vector<float> readings;
        const bool hasReadings = described.FindObject(Obj(48, 104).Key()) != nullptr;
        if (hasReadings) {
            const auto* live = on.hub.FindObjectList(on.handler->GetDeviceKey())->FindObjectT<float>(Obj(48, 104).Key());
            ASSERT_NE(live, nullptr);
            readings = live->data;
        }

        // The device closes its link at the next frame.
        on.device->Faults().dropAfterFrames = 1;
        on.handler->PopulateLiveData();
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return !(on.handler->GetStatus() & device::StatusOnline); }, 5000));
        on.app.gui.RunDue();
        EXPECT_EQ(on.Value(60001, 43), 0) << "the online indicator is off";
        for (const Obj key : {Obj(61004, 0), Obj(61004, 100), Obj(61004, 300), Obj(61005, 10)}) {
            if (described.FindObject(key.Key())) {
                EXPECT_EQ(on.Value(key.id, key.sid), described_(key)) << key.id << "/" << key.sid;
            }
        }
        if (hasReadings) {
            const auto& shown = on.hub.FindObjectList(on.handler->GetDeviceKey())->FindObjectT<float>(Obj(48, 104).Key())->data;
            const float rest = dynamic_cast<const model::ObjectT<float>&>(*described.FindObject(Obj(48, 104).Key())).def;
            EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [rest](float value) { return value == rest; }))
                << "readings " << (readings.empty() ? 0.0f : readings.front()) << " -> " << shown.front();
        }
    }
}

// Devices slower than the program asks, with their page shown and the live cycle running at the
// program's own pace: a device whose answers come late, or whose load takes longer than the
// keep-alive bound, finishes that one load and comes online; one that answers more slowly than
// the cycle asks keeps a short queue of reads, so what its page shows is never old; one whose
// answers fall ever further behind is shown not answering once they are later than the bound.
#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "device/DeviceConstants.h"
#include "IOCP/IOCPConstants.h"
#include "model/ObjectT.h"
#include "models/LivePoller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace modeltests;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 100; // the program's live-data period

// One tick of the live cycle for every device, at the program's period unless told.
template <typename Devices>
void Tick(Devices& devices, int periodMs = kTickMs)
{
    const auto next = Clock::now() + std::chrono::milliseconds(periodMs);
    for (auto& on : devices) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    while (Clock::now() < next)
        for (auto& on : devices)
            on->app.gui.RunUntil([] { return false; }, 5);
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// A preset of the device's own values: the first `values` integer objects a preset keeps, marked
// to be written, as loading a preset file marks them.
model::ObjectList PresetOf(FamilyOnSim& on, int values)
{
    model::ObjectList preset = *on.hub.FindObjectList(on.handler->GetDeviceKey());
    preset.SetDirty(-1, 0);
    int chosen = 0;
    for (model::ObjectO& object : preset)
        if (chosen < values && object.HasAny(model::ObjectFlag::preset) && object.IsWriteable() && object.id < 1000
            && !object.HasAny(model::ObjectFlag::isvirtual) && dynamic_cast<model::ObjectT<int>*>(&object)) {
            object.SetFlag(model::ObjectFlag::dirty, true);
            ++chosen;
        }
    EXPECT_EQ(chosen, values);
    return preset;
}

} // namespace

// A device whose every answer comes late, or whose load takes longer than the keep-alive bound, its
// values arriving one at a time (a WUX2448 sends about 2,400, an NV-P24S about 1,100): each comes
// online with the one load it was asked for and stays online, and its page's online lamp shows
// what its tile shows all the while.
TEST(SlowDeviceSimTest, ADeviceThatAnswersLateOrLoadsSlowlyComesOnlineWithOneLoadAndStaysOnline)
{
    struct Row {
        const char* name;
        int type;
        int lateMs;
        int paceMs; // one answer packet each paceMs: the load takes thousands of them
    };
    const Row rows[] = {
        {"WUX2448 answering at once", kWux2448, 0, 0},
        {"WUX2448 answering 300 ms late", kWux2448, 300, 0},
        {"WUX2448 answering 500 ms late", kWux2448, 500, 0},
        {"RWB200 answering 300 ms late", kRwb200, 300, 0},
        {"WUX2448 taking over 4 s for its load", kWux2448, 0, 2},
        {"WUX2448 sending a value each 5 ms", kWux2448, 0, 5},
        {"NV-P24S sending a value each 20 ms", kNvP24s, 0, 20},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 1;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(row.type, "127.0.19." + std::to_string(host++)));
        devices.back()->device->Faults().answerDelayMs = row.lateMs;
        devices.back()->device->Faults().answerPaceMs = row.paceMs;
    }
    const auto start = Clock::now();
    for (auto& on : devices)
        ASSERT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);

    // Online once the load has arrived, however much longer than the keep-alive bound it took.
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    std::chrono::milliseconds longestLoad{};
    for (const Row& row : rows)
        longestLoad =
            std::max(longestLoad, std::chrono::milliseconds(row.paceMs * DescribedType(row.type)->GetCount()));
    std::vector<std::optional<Clock::duration>> onlineAfter(devices.size());
    const auto allOnline = [&] {
        return std::all_of(onlineAfter.begin(), onlineAfter.end(), [](const auto& after) { return after.has_value(); });
    };
    // The lamp and the tile's state are set one after the other on the link's thread, so a tick may
    // fall between the two; they must not disagree for more than a few ticks of the live cycle.
    constexpr int kMayDisagreeTicks = 5;
    std::vector<int> disagreeingTicks(devices.size());
    const auto checkLamp = [&](std::size_t i) {
        FamilyOnSim& on = *devices[i];
        const int lamp = on.Value(60001, 43);
        const int state = on.Online() ? 1 : 0;
        disagreeingTicks[i] = lamp == state ? 0 : disagreeingTicks[i] + 1;
        EXPECT_LE(disagreeingTicks[i], kMayDisagreeTicks)
            << rows[i].name << ": the page's lamp shows " << lamp << " while the tile's state is " << state;
    };
    while (!allOnline() && Clock::now() - start < 2 * (bound + longestLoad)) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (!onlineAfter[i] && devices[i]->Online())
                onlineAfter[i] = Clock::now() - start;
            checkLamp(i);
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        ASSERT_TRUE(onlineAfter[i]) << rows[i].name << ": never online, " << LoadsAsked(*devices[i]->device)
                                    << " loads asked";
        std::printf("%s: online after %.2f s\n", rows[i].name, Seconds(*onlineAfter[i]));
        RecordProperty(rows[i].name, std::to_string(Seconds(*onlineAfter[i])) + " s to online");
    }

    // It stays online at the program's pace, and was asked for its load once.
    const auto stayed = Clock::now();
    while (Clock::now() - stayed < std::chrono::seconds(2)) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            EXPECT_TRUE(devices[i]->Online()) << rows[i].name;
            checkLamp(i);
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(LoadsAsked(*devices[i]->device), 1) << rows[i].name;
        EXPECT_EQ(devices[i]->device->Connections(), 1) << rows[i].name;
    }
}

// A device that answers one packet each live period while its page asks for a batch of blocks
// each period: the cycle reads no object again while a read of it is owed, so the answers queued
// on the link stay within a batch or two and no value shown waited longer than its batch took;
// the device stays online. So too when the device sends the batch's last block unasked every few
// milliseconds meanwhile: the batch waits for the answers to its own reads. The cycle runs four
// times as fast as the program's, and the device answers as much faster: a hundred and twenty
// ticks hold the long batch, and would let the queue of a cycle that does not wait grow past
// three hundred reads, nine seconds of the device's answers.
TEST(SlowDeviceSimTest, ADeviceSlowerThanTheLiveCycleKeepsAShortQueueAndShowsNoOldValues)
{
    struct Row {
        const char* name;
        int pushPeriodMs; // the last block of the batch sent unasked this often (0: never)
    };
    const Row rows[] = {
        {"answering slowly", 0},
        {"answering slowly, sending its last live block unasked every 10 ms", 10},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 20;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(kWux2448, "127.0.19." + std::to_string(host++)));
        FamilyOnSim& on = *devices.back();
        ASSERT_TRUE(on.ConnectAndLoad()) << row.name;
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000)) << row.name;
        ASSERT_EQ(on.handler->Wait(3000), 1) << row.name << ": what the load wrote is answered";
    }
    // The largest batch the cycle sends: the live blocks with the long batch.
    models::LivePoller poller(devices.front()->handler->GetFamily());
    std::size_t largestBatch = 0;
    for (int call = 0; call < models::LivePoller::kLongPeriod; ++call)
        largestBatch = std::max(largestBatch, poller.Step(true, false).reads.size());
    const model::Obj lastBlock = models::LivePoller::LiveBlocks(devices.front()->handler->GetFamily()).back();

    constexpr int kQuickTickMs = kTickMs / 4;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::SimDevice& device = *devices[i]->device;
        device.Faults().answerPaceMs = kQuickTickMs;
        device.Faults().pushId = lastBlock.id;
        device.Faults().pushSid = lastBlock.sid;
        device.Faults().pushPeriodMs = rows[i].pushPeriodMs;
        device.ClearAnswerWaits();
        device.ClearReceived();
    }
    int ticks = 0;
    for (; ticks < 120; ++ticks) {
        Tick(devices, kQuickTickMs);
        for (std::size_t i = 0; i < devices.size(); ++i)
            ASSERT_TRUE(devices[i]->Online()) << rows[i].name << " after " << ticks << " ticks";
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const sim::SimDevice& device = *devices[i]->device;
        const int most = device.MostAnswersWaiting();
        const int longestMs = device.LongestAnswerWaitMs();
        std::printf("%s, %d ticks: at most %d answers waited (largest batch %zu), the longest %d ms\n", rows[i].name,
                    ticks, most, largestBatch, longestMs);
        // A batch, the keep-alive's answer and the one the cycle sent while the last answer travelled.
        EXPECT_LE(most, int(2 * largestBatch + 2));
        // The values shown waited no longer than two of the largest batches take the device.
        EXPECT_LT(longestMs, int(2 * (largestBatch + 2)) * kQuickTickMs);
        // And the page goes on being refreshed, a batch as soon as the last one is in.
        int batches = 0;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                batches += packet.Kind() == 0 && packet.id == 48 && packet.sid == 100;
        EXPECT_GE(batches, ticks / int(largestBatch + 2));
    }
}

// A device that slows down, each answer taking 100 ms longer for every second since it began (on a
// link that sends a keep-alive each 500 ms and whose bound is two seconds): online while it answers
// in time, shown not answering once it does not, and online again once it answers in time. Its
// answers come further apart than the bound 20 s in: it is shown not answering no earlier than
// 15 s in, and, once nothing came back for the bound, within a keep-alive interval and a moment of
// a busy machine.
TEST(SlowDeviceSimTest, ADeviceThatSlowsDownIsShownNotAnsweringOnceAnAnswerTakesLongerThanTheBound)
{
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    devices.push_back(std::make_unique<FamilyOnSim>(kWux2448, "127.0.19.30"));
    FamilyOnSim& on = *devices.front();
    const iocp::LinkTiming timing = HangTestTiming();
    const auto bound = AnswerBound(timing);
    on.handler->Connection().SetLinkTiming(timing);
    ASSERT_TRUE(on.ConnectAndLoad());
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000));

    constexpr int kSlowerMsEachSecond = 100;
    const StallMeter stalls;
    const auto start = Clock::now();
    std::optional<Clock::duration> offlineAfter;
    while (!offlineAfter && Clock::now() - start < std::chrono::seconds(40)) {
        const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        on.device->Faults().answerPaceMs = std::max<int>(1, int(ran.count()) * kSlowerMsEachSecond / 1000);
        Tick(devices);
        if (!on.Online())
            offlineAfter = Clock::now() - start;
    }
    ASSERT_TRUE(offlineAfter) << "still shown online";
    std::printf("shown not answering %.2f s after it began to slow down\n", Seconds(*offlineAfter));
    EXPECT_GE(*offlineAfter, std::chrono::seconds(15));
    const auto keepAliveInterval = std::chrono::milliseconds(timing.keepAliveIntervalMs);
    // How late it was shown is counted in the time the process could run.
    EXPECT_LT(*offlineAfter - stalls.StalledBetween(start, start + *offlineAfter),
              std::chrono::seconds(20) + 2 * bound + keepAliveInterval + std::chrono::seconds(1));

    on.device->Faults().answerPaceMs = 0;
    const auto back = Clock::now();
    while (!on.Online() && Clock::now() - back < 5 * bound)
        Tick(devices);
    EXPECT_TRUE(on.Online()) << "online again once it answers in time";
}

// Devices whose loads are slow, each on a link with a two-second bound: an NV-P24S sending a value
// each 12 ms on a link that sends a keep-alive each 25 ms (one keep-alive each interval of its
// 9 s load would leave some 370 answers owed behind it, 4.5 s of the device's answers), and one
// sending a value each 10 ms that pushes a live block each 5 ms meanwhile (some 1,500 pushes, twice
// the objects it holds). Each comes online with the one load it was asked for and
// stays online on the link it was found on.
TEST(SlowDeviceSimTest, ASlowLoadIsNotUndoneByWhatQueuesBehindItOrIsPushedMeanwhile)
{
    struct Row {
        const char* name;
        int paceMs;
        int keepAliveMs;     // the link's keep-alive interval; the bound stays two seconds
        int pushPeriodMs;    // (48, 100) unasked this often (0: never)
    };
    const Row rows[] = {
        {"NV-P24S a value each 12 ms, a keep-alive each 25 ms", 12, 25, 0},
        {"NV-P24S a value each 10 ms, pushing a live block each 5 ms", 10, 500, 5},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    const auto bound = std::chrono::seconds(2);
    int host = 40;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(kNvP24s, "127.0.19." + std::to_string(host++)));
        FamilyOnSim& on = *devices.back();
        iocp::LinkTiming timing;
        timing.keepAliveIntervalMs = row.keepAliveMs;
        timing.maxUnansweredKeepAlives = int(std::chrono::milliseconds(bound).count()) / row.keepAliveMs;
        on.handler->Connection().SetLinkTiming(timing);
        on.device->Faults().answerPaceMs = row.paceMs;
        on.device->Faults().pushId = 48;
        on.device->Faults().pushSid = 100;
        on.device->Faults().pushPeriodMs = row.pushPeriodMs;
    }
    const auto start = Clock::now();
    for (auto& on : devices)
        ASSERT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    const auto load = std::chrono::milliseconds(12 * DescribedType(kNvP24s)->GetCount());
    std::vector<std::optional<Clock::duration>> onlineAfter(devices.size());
    while (Clock::now() - start < 2 * load + bound
           && !std::all_of(onlineAfter.begin(), onlineAfter.end(), [](const auto& after) { return after.has_value(); })) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (!onlineAfter[i] && devices[i]->Online())
                onlineAfter[i] = Clock::now() - start;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_TRUE(onlineAfter[i]) << rows[i].name << ": never online, " << LoadsAsked(*devices[i]->device)
                                    << " loads asked on " << devices[i]->device->Connections() << " links";
        if (onlineAfter[i])
            std::printf("%s: online after %.2f s\n", rows[i].name, Seconds(*onlineAfter[i]));
    }
    std::vector<std::optional<Clock::duration>> droppedAfter(devices.size());
    const auto stayed = Clock::now();
    while (Clock::now() - stayed < 3 * bound) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (onlineAfter[i] && !droppedAfter[i] && !devices[i]->Online())
                droppedAfter[i] = Clock::now() - stayed;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!onlineAfter[i])
            continue;
        EXPECT_FALSE(droppedAfter[i]) << rows[i].name << " dropped " << Seconds(droppedAfter[i].value_or(Clock::duration{}))
                                      << " s into the watch after it came online";
        EXPECT_EQ(LoadsAsked(*devices[i]->device), 1) << rows[i].name;
        EXPECT_EQ(devices[i]->device->Connections(), 1) << rows[i].name;
    }
}

// A preset loaded into a slow device, its every value a write that the device acknowledges one
// each 25 ms, on a link with a two-second bound: the acknowledges of some hundreds of writes take
// far longer than the bound, and the live cycle's reads wait behind them. A device that answers
// everything in order stays online on its link with the one load it was asked for; one that hangs
// a third of the way through is shown not answering within the bound of its last answer.
TEST(SlowDeviceSimTest, APresetWrittenIntoASlowDeviceKeepsItOnlineAndAHangInItIsLostWithinTheBound)
{
    constexpr int kPaceMs = 25;
    struct Row {
        const char* name;
        bool hangs;
    };
    const Row rows[] = {
        {"answering every write", false},
        {"hanging a third of the way through", true},
    };
    const iocp::LinkTiming timing = HangTestTiming();
    const auto bound = AnswerBound(timing);
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 50;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(kWux2448, "127.0.19." + std::to_string(host++)));
        FamilyOnSim& on = *devices.back();
        on.handler->Connection().SetLinkTiming(timing);
        ASSERT_TRUE(on.ConnectAndLoad()) << row.name;
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000)) << row.name;
    }
    // The preset holds the first values of the device a preset keeps, as the device holds them now:
    // three bounds of the device's answers.
    const int values = int(3 * bound / std::chrono::milliseconds(kPaceMs));
    const model::ObjectList preset = PresetOf(*devices.front(), values);

    std::vector<std::function<bool()>> conditions;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        FamilyOnSim& on = *devices[i];
        on.device->Faults().answerPaceMs = kPaceMs;
        if (rows[i].hangs)
            on.device->Faults().answersBeforeHang = values / 3;
        on.device->ClearReceived();
        conditions.push_back([&on] { return on.device->Faults().silent.load(); });
        conditions.push_back([&on] { return !on.Online(); });
    }
    const FirstMoments moments(std::move(conditions));
    for (auto& on : devices)
        ASSERT_EQ(on->handler->LoadOL(preset), 0);
    const auto writesReceived = [](const sim::SimDevice& device) {
        int writes = 0;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                writes += packet.Kind() == 1;
        return writes;
    };
    const FamilyOnSim& answering = *devices[0];
    const StallMeter stalls;
    const auto start = Clock::now();
    const auto worksOff = std::chrono::milliseconds(2 * values * kPaceMs);
    // Until the answering device has worked off the preset (the model writes most of its values,
    // some in other objects) and a bound has passed since.
    std::optional<Clock::time_point> workedOff;
    int writes = 0;
    while (Clock::now() - start < worksOff + 2 * bound && !(workedOff && Clock::now() - *workedOff > bound)) {
        Tick(devices);
        EXPECT_TRUE(answering.Online()) << rows[0].name << ", " << Seconds(Clock::now() - start) << " s into the preset";
        const int before = std::exchange(writes, writesReceived(*answering.device));
        if (!workedOff && writes > values / 2 && writes == before && answering.device->AnswersWaiting() == 0)
            workedOff = Clock::now();
    }
    ASSERT_TRUE(workedOff) << rows[0].name << ": " << writes << " writes received, "
                           << answering.device->AnswersWaiting() << " answers waiting";
    std::printf("%d writes at %d ms a packet worked off after %.2f s\n", writes, kPaceMs, Seconds(*workedOff - start));
    EXPECT_FALSE(moments.When(1)) << rows[0].name << " shown not answering";
    EXPECT_EQ(LoadsAsked(*answering.device), 0) << rows[0].name;
    EXPECT_EQ(answering.device->Connections(), 1) << rows[0].name;

    const auto hungAt = moments.When(2);
    const auto offlineAt = moments.When(3);
    ASSERT_TRUE(hungAt) << rows[1].name << ": never hung";
    ASSERT_TRUE(offlineAt) << rows[1].name << ": still shown online";
    std::printf("hung %.2f s into the preset, shown not answering %.2f s later\n", Seconds(*hungAt - start),
                Seconds(*offlineAt - *hungAt));
    // Its last answers left as it hung: not before the last of the keep-alives that count a silent
    // device lost could go out, and within a keep-alive interval and a moment of a busy machine
    // after the bound.
    const auto keepAlive = std::chrono::milliseconds(timing.keepAliveIntervalMs);
    EXPECT_GE(*offlineAt - *hungAt, (timing.maxUnansweredKeepAlives - 1) * keepAlive - std::chrono::milliseconds(kPaceMs));
    // Counted in the time the process could run.
    EXPECT_LT(*offlineAt - *hungAt - stalls.StalledBetween(*hungAt, *offlineAt),
              bound + std::chrono::milliseconds(timing.keepAliveIntervalMs + 600));
}

// A preset of 240 values written into a WUX2448 at the program's own link timing, the device
// answering one packet each 25 or 50 ms: while it pushes a live block each 200 ms, ahead of the
// acknowledges it owes, it stays online throughout; with a Reload right after the preset (as the
// device menu, a preset rename and a library run issue one) it works through the writes and the
// Reload's load in order and is online again once they are in: 240 writes, the load-all, its
// 1,965 values, the end marker and the live reads sent behind them, about 2,215 packets (110.75 s
// at 50 ms, 55.4 s at 25 ms). Each on the link it had, with no load but the Reload's.
TEST(SlowDeviceSimTest, APresetIntoAPushingDeviceOrFollowedByAReloadKeepsTheLink)
{
    struct Row {
        const char* name;
        int paceMs;
        int pushPeriodMs;
        bool reload;
    };
    const Row rows[] = {
        {"50 ms a packet, pushing each 200 ms", 50, 200, false},
        {"25 ms a packet, pushing each 200 ms", 25, 200, false},
        {"50 ms a packet, a Reload right after", 50, 0, true},
        {"25 ms a packet, a Reload right after", 25, 0, true},
    };
    constexpr int kPresetValues = 240;
    constexpr int kPacketsToOnline = 2215; // with a Reload
    const auto busyMachine = std::chrono::seconds(10);
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 60;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(kWux2448, "127.0.19." + std::to_string(host++)));
        FamilyOnSim& on = *devices.back();
        ASSERT_TRUE(on.ConnectAndLoad()) << row.name;
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000)) << row.name;
    }
    const model::ObjectList preset = PresetOf(*devices.front(), kPresetValues);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.answerPaceMs = rows[i].paceMs;
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushPeriodMs = rows[i].pushPeriodMs;
        devices[i]->device->ClearReceived();
    }
    const StallMeter stalls;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        ASSERT_EQ(devices[i]->handler->LoadOL(preset), 0) << rows[i].name;
        if (rows[i].reload)
            devices[i]->handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    }
    std::vector<std::optional<Clock::duration>> onlineAgainAfter(devices.size());
    std::vector<bool> wentOffline(devices.size());
    const auto longest = std::chrono::milliseconds(kPacketsToOnline * 50) + busyMachine;
    const auto pushesWatched = std::chrono::milliseconds(2 * kPresetValues * 50);
    while (Clock::now() - start < longest) {
        Tick(devices);
        bool waiting = false;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const bool online = devices[i]->Online();
            if (!rows[i].reload) {
                if (!online)
                    wentOffline[i] = true;
                waiting = waiting || Clock::now() - start < pushesWatched;
            } else if (!online) {
                wentOffline[i] = true;
                waiting = true;
            } else if (wentOffline[i] && !onlineAgainAfter[i]) {
                onlineAgainAfter[i] = Clock::now() - start;
            } else if (!onlineAgainAfter[i]) {
                waiting = true;
            }
        }
        if (!waiting)
            break;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const sim::SimDevice& device = *devices[i]->device;
        EXPECT_EQ(device.Connections(), 1);
        EXPECT_EQ(LoadsAsked(device), rows[i].reload ? 1 : 0);
        if (!rows[i].reload) {
            EXPECT_FALSE(wentOffline[i]) << "shown not answering while it worked off the preset";
            continue;
        }
        ASSERT_TRUE(onlineAgainAfter[i]) << "not online again";
        std::printf("%s: online again after %.2f s\n", rows[i].name, Seconds(*onlineAgainAfter[i]));
        // Counted in the time the process could run.
        EXPECT_LT(*onlineAgainAfter[i] - stalls.StalledBetween(start, start + *onlineAgainAfter[i]),
                  std::chrono::milliseconds(kPacketsToOnline * rows[i].paceMs) + busyMachine);
    }
}

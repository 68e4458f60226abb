// Figures of slow, pushing and hung devices at the program's own link timing, run by hand (they
// take minutes):
//   tests_models --gtest_also_run_disabled_tests --gtest_filter='SlowLinkFiguresSimTest.*'
// Each prints, per device, what it measures: when it came online against its load's packets times
// its pace, how many loads it was asked for on how many links, whether it stayed online; the time
// from a hang to the tile's red; the requests a second sent to a pushing device; and whether a
// burst of slow writes with a push during it kept the link.
#include "ConnectedModel.h"
#include "ModelSimSupport.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace modeltests;

namespace slowlinkfigures {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

struct Row {
    std::string name;
    int type;
    int paceMs;
    int pushPeriodMs; // (48, 100) unasked this often (0: never)
};

// One tick of every device's live cycle, then the rest of 100 ms.
void TickAll(std::vector<std::unique_ptr<FamilyOnSim>>& devices)
{
    const auto next = Clock::now() + std::chrono::milliseconds(100);
    for (auto& on : devices) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    while (Clock::now() < next)
        for (auto& on : devices)
            on->app.gui.RunUntil([] { return false; }, 5);
}

// Every row's device connected at once, the live cycle at the program's pace, until all are
// online and a minute after.
void RunRows(const std::vector<Row>& rows, int host)
{
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(row.type, "127.0.21." + std::to_string(host++)));
        sim::DeviceFaults& faults = devices.back()->device->Faults();
        faults.answerPaceMs = row.paceMs;
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushPeriodMs = row.pushPeriodMs;
    }
    const auto start = Clock::now();
    for (auto& on : devices)
        ASSERT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    std::vector<std::optional<Clock::duration>> onlineAfter(devices.size());
    std::vector<std::optional<Clock::duration>> droppedAfter(devices.size());
    std::vector<int> drops(devices.size());
    std::optional<Clock::time_point> allOnlineAt;
    while (!allOnlineAt || Clock::now() - *allOnlineAt < std::chrono::seconds(60)) {
        TickAll(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const bool online = devices[i]->Online();
            if (!onlineAfter[i] && online)
                onlineAfter[i] = Clock::now() - start;
            if (onlineAfter[i] && !online && !droppedAfter[i]) {
                droppedAfter[i] = Clock::now() - start - *onlineAfter[i];
                ++drops[i];
            }
        }
        if (!allOnlineAt && std::all_of(onlineAfter.begin(), onlineAfter.end(), [](auto& a) { return a.has_value(); }))
            allOnlineAt = Clock::now();
        if (Clock::now() - start > std::chrono::minutes(8))
            break;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::SimDevice& device = *devices[i]->device;
        const double load = double(device.Store().Size()) * rows[i].paceMs / 1000.0;
        std::printf("%-44s %5zu objects, %4.0f s of packets: online after %s s (%.2f x), %d loads on %d links, %s\n",
                    rows[i].name.c_str(), device.Store().Size(), load,
                    onlineAfter[i] ? std::to_string(Seconds(*onlineAfter[i])).c_str() : "never",
                    onlineAfter[i] ? Seconds(*onlineAfter[i]) / load : 0.0, modeltests::LoadsAsked(device), device.Connections(),
                    droppedAfter[i] ? ("dropped " + std::to_string(Seconds(*droppedAfter[i])) + " s after").c_str()
                                    : "kept a minute");
        EXPECT_TRUE(onlineAfter[i]) << rows[i].name;
        EXPECT_FALSE(droppedAfter[i]) << rows[i].name;
        EXPECT_EQ(modeltests::LoadsAsked(device), 1) << rows[i].name;
        EXPECT_EQ(device.Connections(), 1) << rows[i].name;
    }
}

} // namespace slowlinkfigures

namespace fig = slowlinkfigures;

TEST(SlowLinkFiguresSimTest, DISABLED_EveryFamilyAtAHundredMsAPacket)
{
    const int types[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116};
    std::vector<fig::Row> rows;
    for (const int type : types)
        rows.push_back({DescribedType(type)->name + " at 100 ms a packet", type, 100, 0});
    rows.push_back({"WUX2448 at 50 ms a packet", 115, 50, 0});
    fig::RunRows(rows, 1);
}

TEST(SlowLinkFiguresSimTest, DISABLED_DevicesPushingWhileTheyLoadSlowly)
{
    fig::RunRows({{"VORQ8.4 at 20 ms a packet, pushing each 50 ms", 125, 20, 50},
             {"NV-Z6S at 50 ms a packet, pushing each 200 ms", 102, 50, 200}},
            40);
}

// An NV-P24S a packet each 12 ms hangs (an empty frame each second, nothing answered), four times
// side by side: the time until it is lost, and, restored three seconds after the reconnect that
// the hang swallowed the question of, the time until it is online and the links it took (the link
// whose question was swallowed is lost once more: the device never answers the question it
// dropped).
TEST(SlowLinkFiguresSimTest, DISABLED_ASlowDeviceHungAndRestoredAfterTheReconnect)
{
    constexpr int kRuns = 4;
    std::vector<std::unique_ptr<ConnectedModel>> devices;
    std::vector<std::unique_ptr<LiveSettings>> settings;
    for (int i = 0; i < kRuns; ++i) {
        devices.push_back(std::make_unique<ConnectedModel>(99, "127.0.21." + std::to_string(60 + i)));
        settings.push_back(std::make_unique<LiveSettings>());
        devices.back()->Handler().SetLiveDataSettings(settings.back().get());
        ASSERT_TRUE(devices.back()->ConnectAndLoad());
    }
    const auto online = [](ConnectedModel& on) {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (on.Handler().GetStatus() & both) == both;
    };
    enum class Phase { Hung, Lost, Reconnected, Restored, Online };
    struct Run {
        Phase phase = Phase::Hung;
        int connections = 0;
        fig::Clock::time_point hungAt, reconnectedAt, restoredAt;
        fig::Clock::duration lostAfter{}, onlineAfter{};
    };
    std::vector<Run> runs(kRuns);
    for (int i = 0; i < kRuns; ++i) {
        ASSERT_TRUE(devices[i]->RunUntil([&] { return online(*devices[i]); }, 5000));
        sim::DeviceFaults& faults = devices[i]->Device().Faults();
        faults.answerPaceMs = 12;
        faults.silent = true;
        faults.emptyFramePeriodMs = 1000;
        runs[i].connections = devices[i]->Device().Connections();
        runs[i].hungAt = fig::Clock::now();
    }
    const auto start = fig::Clock::now();
    while (fig::Clock::now() - start < std::chrono::seconds(120)
           && !std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.phase == Phase::Online; })) {
        for (auto& on : devices) {
            on->Handler().PopulateLiveData();
            on->app.gui.RunDue();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 0; i < kRuns; ++i) {
            ConnectedModel& on = *devices[i];
            Run& run = runs[i];
            switch (run.phase) {
            case Phase::Hung:
                if (!on.Handler().IsConnected()) {
                    run.lostAfter = fig::Clock::now() - run.hungAt;
                    run.phase = Phase::Lost;
                }
                break;
            case Phase::Lost:
                if (on.Device().Connections() > run.connections && on.Handler().IsConnected()) {
                    run.reconnectedAt = fig::Clock::now();
                    run.phase = Phase::Reconnected;
                }
                break;
            case Phase::Reconnected:
                if (fig::Clock::now() - run.reconnectedAt >= std::chrono::seconds(3)) {
                    on.Device().Faults().silent = false;
                    on.Device().Faults().emptyFramePeriodMs = 0;
                    run.restoredAt = fig::Clock::now();
                    run.connections = on.Device().Connections();
                    on.ClearReceived();
                    run.phase = Phase::Restored;
                }
                break;
            case Phase::Restored:
                if (online(on)) {
                    run.onlineAfter = fig::Clock::now() - run.restoredAt;
                    run.phase = Phase::Online;
                }
                break;
            case Phase::Online:
                break;
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(10));
    for (int i = 0; i < kRuns; ++i) {
        ConnectedModel& on = *devices[i];
        const double load = double(on.on.source.Keys().size()) * 12 / 1000.0;
        std::printf("run %d: lost %.2f s after the hang; restored 3 s after the reconnect, online %.2f s after the "
                    "restore (load %.1f s), %d links more, %d loads, %s 10 s later\n",
                    i, fig::Seconds(runs[i].lostAfter), fig::Seconds(runs[i].onlineAfter), load,
                    on.Device().Connections() - runs[i].connections, modeltests::LoadsAsked(on.Device()),
                    online(on) ? "online" : "offline");
        EXPECT_EQ(runs[i].phase, Phase::Online);
        EXPECT_LE(on.Device().Connections(), runs[i].connections + 1);
    }
}

namespace slowlinkfigures {

// What one device's page shows now (GUI thread).
device::LifeShown ShownNow(models::ModelHandler& handler)
{
    const device::LifeSnapshot life = handler.GetLife();
    const device::ReadingsAge readings =
        life.state == device::LifeState::Online ? handler.CheckReadings() : device::ReadingsAge{};
    return device::ShowLife(life.state, readings);
}

} // namespace slowlinkfigures

// NV-P12s slower than a keep-alive a second (1, 1.5 and 2.5 s a packet; one at 1 s pushing its status
// word each 500 ms), pages shown, side by side at the program's own timing: until each is online
// and two minutes after, the most requests the device owed at once, the oldest readings its page
// showed while online, and whether the page said so each time they were older than the bound.
TEST(SlowLinkFiguresSimTest, DISABLED_NvP12sSlowerThanAKeepAliveASecond)
{
    const int paces[] = {1000, 1500, 2500, 1000};
    const int pushes[] = {0, 0, 0, 500}; // (48, 102) unasked this often
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (std::size_t i = 0; i < std::size(paces); ++i) {
        devices.push_back(std::make_unique<FamilyOnSim>(110, "127.0.21." + std::to_string(80 + devices.size())));
        sim::DeviceFaults& faults = devices.back()->device->Faults();
        faults.answerPaceMs = paces[i];
        faults.pushId = 48;
        faults.pushSid = 102;
        faults.pushPeriodMs = pushes[i];
    }
    struct Seen {
        std::optional<fig::Clock::duration> online, dropped;
        std::int64_t oldestMs = 0;
        int oldSamples = 0, oldWithoutNote = 0;
    };
    std::vector<Seen> seen(devices.size());
    const auto start = fig::Clock::now();
    for (auto& on : devices)
        ASSERT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    std::optional<fig::Clock::time_point> allOnlineAt;
    while ((!allOnlineAt || fig::Clock::now() - *allOnlineAt < std::chrono::minutes(2))
           && fig::Clock::now() - start < std::chrono::minutes(30)) {
        fig::TickAll(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            FamilyOnSim& on = *devices[i];
            const bool online = on.Online();
            if (!seen[i].online && online)
                seen[i].online = fig::Clock::now() - start;
            if (seen[i].online && !online && !seen[i].dropped)
                seen[i].dropped = fig::Clock::now() - start;
            if (!online)
                continue;
            const device::ReadingsAge readings = on.handler->CheckReadings();
            const std::int64_t age = readings.ageMs.value_or(0);
            seen[i].oldestMs = std::max(seen[i].oldestMs, age);
            if (age > readings.boundMs + 100) {
                ++seen[i].oldSamples;
                seen[i].oldWithoutNote += fig::ShownNow(*on.handler).note != device::PageNote::WaitingForReadings;
            }
        }
        if (!allOnlineAt && std::all_of(seen.begin(), seen.end(), [](const Seen& s) { return s.online.has_value(); }))
            allOnlineAt = fig::Clock::now();
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::SimDevice& device = *devices[i]->device;
        const double load = double(device.Store().Size()) * paces[i] / 1000.0;
        std::printf("NV-P12 at %d ms a packet, pushing (48,102) each %d ms, %zu objects, %.0f s of packets: online after %.1f s (%.2f x), most "
                    "requests owed %d, oldest readings shown %.1f s, %d of %d samples older than the bound "
                    "without the note, %d links, %s\n",
                    paces[i], pushes[i], device.Store().Size(), load, seen[i].online ? fig::Seconds(*seen[i].online) : -1.0,
                    seen[i].online ? fig::Seconds(*seen[i].online) / load : 0.0, device.MostAnswersWaiting(),
                    seen[i].oldestMs / 1000.0, seen[i].oldWithoutNote, seen[i].oldSamples, device.Connections(),
                    seen[i].dropped ? "dropped" : "kept");
        EXPECT_TRUE(seen[i].online);
        EXPECT_FALSE(seen[i].dropped);
        EXPECT_EQ(seen[i].oldWithoutNote, 0);
        EXPECT_EQ(device.Connections(), 1);
    }
}

// Online NV-P12s, side by side at the program's own timing, then each changes: hangs (fast, or
// slow at 200 ms a packet; page shown or not), or its answers fall ever further behind (0.5 or
// 0.1 s more each second; page shown or not); and NV-P12s at 1 s a packet hang a minute into their
// load (silent, or their network side answering the keep-alive), and at 200 and 500 ms a packet as
// their load was answered, owing the keep-alives sent during it, their network side answering each
// new one. The time from the change until each is lost, and for a growing lag the time from when
// its first request went a bound unanswered.
TEST(SlowLinkFiguresSimTest, DISABLED_HangsAndGrowingLagsToLost)
{
    struct Row {
        std::string name;
        int paceMs;
        bool watched;
        int lagGrowth;     // ms each second (0: it hangs)
        bool inLoad;       // it hangs a minute into its load
        bool keepAliveOnly;
        bool atLoadEnd = false; // it hangs once its load was answered, owing the keep-alives sent meanwhile
    };
    const std::vector<Row> rows = {
        {"fast, hangs, page shown", 0, true, 0, false, false},
        {"fast, hangs, page not shown", 0, false, 0, false, false},
        {"200 ms a packet, hangs, page shown", 200, true, 0, false, false},
        {"200 ms a packet, hangs, page not shown", 200, false, 0, false, false},
        {"lag grows 0.5 s a second, page shown", 0, true, 500, false, false},
        {"lag grows 0.5 s a second, page not shown", 0, false, 500, false, false},
        {"lag grows 0.1 s a second, page shown", 0, true, 100, false, false},
        {"lag grows 0.1 s a second, page not shown", 0, false, 100, false, false},
        {"1 s a packet, hangs a minute into its load", 1000, true, 0, true, false},
        {"1 s a packet, hangs a minute into its load, keep-alives answered", 1000, true, 0, true, true},
        {"200 ms a packet, hangs as its load ends, keep-alives answered", 200, true, 0, true, true, true},
        {"500 ms a packet, hangs as its load ends, keep-alives answered", 500, true, 0, true, true, true},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(110, "127.0.21." + std::to_string(100 + devices.size())));
        devices.back()->settings.watched = row.watched;
        devices.back()->device->Faults().answerPaceMs = row.inLoad ? row.paceMs : 0;
        ASSERT_EQ(devices.back()->handler->Connection().Connect(0, devices.back()->device->Address(),
                                                                devices.back()->device->Port()),
                  0);
    }
    const std::chrono::milliseconds bound(devices.front()->handler->Connection().AnswerLimitMs());
    std::vector<std::optional<fig::Clock::time_point>> changedAt(rows.size()), lostAt(rows.size());
    std::vector<int> owedAtChange(rows.size());
    const auto start = fig::Clock::now();
    while (fig::Clock::now() - start < std::chrono::minutes(12)
           && std::any_of(lostAt.begin(), lostAt.end(), [](auto& at) { return !at.has_value(); })) {
        fig::TickAll(devices);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            FamilyOnSim& on = *devices[i];
            sim::DeviceFaults& faults = on.device->Faults();
            if (!changedAt[i]) {
                const bool due = rows[i].atLoadEnd ? LoadsAsked(*on.device) == 1 && on.handler->GetLife().state != device::LifeState::Loading
                                 : rows[i].inLoad  ? fig::Clock::now() - start > std::chrono::minutes(1)
                                                   : on.Online();
                if (!due)
                    continue;
                faults.answerPaceMs = rows[i].paceMs;
                owedAtChange[i] = on.device->AnswersWaiting();
                if (rows[i].lagGrowth > 0)
                    faults.lagGrowthMsPerSecond = rows[i].lagGrowth;
                else if (rows[i].inLoad)
                    faults.answersBeforeHang = 0; // what waits to leave is never sent
                else
                    faults.silent = true;
                changedAt[i] = fig::Clock::now();
            } else if (rows[i].keepAliveOnly && faults.silent) {
                // Hung: from now on its network side answers the keep-alive.
                faults.answersBeforeHang = -1;
                faults.keepAliveOnly = true;
                faults.silent = false;
            } else if (!lostAt[i] && !on.handler->IsConnected()) {
                lostAt[i] = fig::Clock::now();
            }
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(changedAt[i]) << rows[i].name;
        ASSERT_TRUE(lostAt[i]) << rows[i].name << ": not lost";
        const double after = fig::Seconds(*lostAt[i] - *changedAt[i]);
        if (rows[i].lagGrowth > 0) {
            // A request sent once the delay has grown to the bound is a bound late a bound later.
            const double lateFrom = fig::Seconds(bound) * 1000.0 / rows[i].lagGrowth + fig::Seconds(bound);
            std::printf("%-64s lost %.2f s after the change, %.2f s after its first request went a bound unanswered\n",
                        rows[i].name.c_str(), after, after - lateFrom);
        } else {
            std::printf("%-64s lost %.2f s after the change, owing %d answers then\n", rows[i].name.c_str(), after,
                        owedAtChange[i]);
        }
    }
}

namespace slowlinkfigures {

// Requests in the device's record of received frames, and frames that held none.
struct Received {
    int requests = 0;
    int emptyFrames = 0;
};

Received TakeReceived(sim::SimDevice& device)
{
    Received received;
    for (const auto& frame : device.ReceivedFrames()) {
        received.requests += static_cast<int>(frame.size());
        received.emptyFrames += frame.empty();
    }
    device.ClearReceived();
    return received;
}

// Ticks every device's live cycle for `seconds`.
void TickFor(std::vector<std::unique_ptr<FamilyOnSim>>& devices, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end)
        TickAll(devices);
}

} // namespace slowlinkfigures

// Online NV-P12s, pages shown, at the program's own timing, pushing their status word (48, 102)
// each 500 ms, or every live block (48, 100) to (48, 104) each 500 ms, for 30 s; then two stop
// pushing for 20 s and hang (silent, no more pushes), two hang while their pushes go on (their
// network side answering the keep-alive). The requests the program sent a second in each phase,
// frames without a request, and the time from the hang until the link is lost.
TEST(SlowLinkFiguresSimTest, DISABLED_PushingDevicesRequestsAndHangs)
{
    struct Case {
        const char* name;
        std::uint16_t firstSid;
        int objects;
        int periodMs;
        bool pushesOnWhenHung;
    };
    const Case cases[] = {
        {"(48,102) each 500 ms, stops, hangs", 102, 1, 500, false},
        {"all live blocks each 500 ms, stop, hang", 100, 5, 100, false},
        {"(48,102) each 500 ms, hangs pushing", 102, 1, 500, true},
        {"all live blocks each 500 ms, hang pushing", 100, 5, 100, true},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (const Case& c : cases) {
        devices.push_back(std::make_unique<FamilyOnSim>(110, "127.0.21." + std::to_string(90 + devices.size())));
        ASSERT_TRUE(devices.back()->ConnectAndLoad()) << c.name;
    }
    const auto onlineAt = fig::Clock::now();
    while (!std::all_of(devices.begin(), devices.end(), [](const auto& on) { return on->Online(); })) {
        fig::TickAll(devices);
        ASSERT_LT(fig::Clock::now() - onlineAt, std::chrono::seconds(60));
    }
    fig::TickFor(devices, 5);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.pushId = 48;
        faults.pushSid = cases[i].firstSid;
        faults.pushObjects = cases[i].objects;
        faults.pushPeriodMs = cases[i].periodMs;
        fig::TakeReceived(*devices[i]->device);
    }
    fig::TickFor(devices, 30);
    std::vector<fig::Received> pushing;
    for (auto& on : devices)
        pushing.push_back(fig::TakeReceived(*on->device));
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (!cases[i].pushesOnWhenHung)
            devices[i]->device->Faults().pushPeriodMs = 0;
    fig::TickFor(devices, 20);
    std::vector<fig::Received> after;
    for (auto& on : devices)
        after.push_back(fig::TakeReceived(*on->device));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        if (cases[i].pushesOnWhenHung)
            faults.keepAliveOnly = true;
        else
            faults.silent = true;
    }
    const auto hungAt = fig::Clock::now();
    std::vector<std::optional<fig::Clock::duration>> lostAfter(devices.size());
    while (fig::Clock::now() - hungAt < std::chrono::seconds(120)
           && !std::all_of(lostAfter.begin(), lostAfter.end(), [](const auto& l) { return l.has_value(); })) {
        fig::TickAll(devices);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (!lostAfter[i] && devices[i]->handler->GetConState() != comm::ComConnected)
                lostAfter[i] = fig::Clock::now() - hungAt;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        std::printf("%-44s requests a second: %.1f pushing, %.1f %s; frames without a request %d; lost %s s after "
                    "the hang\n",
                    cases[i].name, pushing[i].requests / 30.0, after[i].requests / 20.0,
                    cases[i].pushesOnWhenHung ? "pushing on" : "after the pushes stopped",
                    pushing[i].emptyFrames + after[i].emptyFrames,
                    lostAfter[i] ? std::to_string(fig::Seconds(*lostAfter[i])).c_str() : "not");
        EXPECT_TRUE(lostAfter[i]) << cases[i].name;
    }
}

namespace slowlinkfigures {

// The tile's lamp red: the device is lost (any thread).
bool Red(const models::ModelHandler& handler)
{
    return device::ShowLife(handler.GetLife().state, device::ReadingsAge{0, 1}).lamp == device::Lamp::Red;
}

} // namespace slowlinkfigures

// Online devices, pages shown and hidden, side by side at the program's own timing, hang: silent,
// silent but for an empty frame each second, answering the keep-alive only, or reads of object 0
// only; and hung while they go on pushing their name and every live block each 500 ms, their
// network side answering the keep-alive (NV-P12 reads status objects every second, VORQ8.4 every
// ten seconds, RWB200 none). The seconds from the hang to the tile's red, per hang kind; a device
// not red within three minutes is reported so.
TEST(SlowLinkFiguresSimTest, DISABLED_HangToRedPerHangKind)
{
    using Hang = std::function<void(sim::DeviceFaults&)>;
    const Hang silent = [](sim::DeviceFaults& f) { f.silent = true; };
    const Hang emptyFrames = [](sim::DeviceFaults& f) {
        f.silent = true;
        f.emptyFramePeriodMs = 1000;
    };
    const Hang keepAliveOnly = [](sim::DeviceFaults& f) { f.keepAliveOnly = true; };
    const Hang objectZeroOnly = [](sim::DeviceFaults& f) { f.objectZeroOnly = true; };
    const Hang pushingLive = [](sim::DeviceFaults& f) {
        f.pushId = 9;
        f.pushSid = 2;
        f.pushAlso.Set({{48, 100}, {48, 101}, {48, 102}, {48, 103}, {48, 104}});
        f.pushPeriodMs = 500;
        f.keepAliveOnly = true;
    };
    struct Row {
        std::string name;
        int type;
        Hang hang;
    };
    const std::vector<Row> kinds = {
        {"NV-P12 silent", 110, silent},
        {"NV-P12 silent, an empty frame each second", 110, emptyFrames},
        {"NV-P12 keep-alive only", 110, keepAliveOnly},
        {"NV-P12 object 0 only", 110, objectZeroOnly},
        {"NV-P12 keep-alive only, pushing its live blocks", 110, pushingLive},
        {"VORQ8.4 keep-alive only, pushing its live blocks", 125, pushingLive},
        {"RWB200 keep-alive only, pushing its live blocks", 116, pushingLive},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    std::vector<std::string> names;
    for (const Row& row : kinds)
        for (const bool watched : {true, false}) {
            devices.push_back(std::make_unique<FamilyOnSim>(row.type, "127.0.21." + std::to_string(130 + devices.size())));
            devices.back()->settings.watched = watched;
            ASSERT_TRUE(devices.back()->ConnectAndLoad()) << row.name;
            names.push_back(row.name + (watched ? ", page shown" : ", page hidden"));
        }
    const auto allOnline = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) { return on->Online(); });
    };
    for (const auto start = fig::Clock::now(); !allOnline() && fig::Clock::now() - start < std::chrono::seconds(60);)
        fig::TickAll(devices);
    ASSERT_TRUE(allOnline());
    fig::TickFor(devices, 5);
    std::vector<std::function<bool()>> red;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        kinds[i / 2].hang(devices[i]->device->Faults());
        red.push_back([&on = *devices[i]] { return fig::Red(*on.handler); });
    }
    const auto hungAt = fig::Clock::now();
    const FirstMoments redAt(std::move(red));
    while (!redAt.AllHeld() && fig::Clock::now() - hungAt < std::chrono::minutes(3))
        fig::TickAll(devices);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (const auto at = redAt.When(i))
            std::printf("%-60s red %6.2f s after the hang\n", names[i].c_str(), fig::Seconds(*at - hungAt));
        else
            std::printf("%-60s not red %.0f s after the hang\n", names[i].c_str(), fig::Seconds(fig::Clock::now() - hungAt));
    }
}

// Online NV-P24Ss, NV-P12s and WUX2448s whose writes each take a second, acknowledged when done,
// pages shown and hidden, at the program's own timing: the user selects ten presets in a row, one a
// tick (twenty writes), and each device pushes its levels (48, 100) once, 1.5, 2 or 2.5 s into
// the burst. Whether each kept its link, and when a lost one was lost, counted from the burst's
// first selection.
TEST(SlowLinkFiguresSimTest, DISABLED_ABurstOfSlowWritesWithAPushDuringIt)
{
    struct Row {
        std::string name;
        int type;
        bool watched;
        int pushAtMs;
    };
    std::vector<Row> rows;
    for (const auto& [name, type] : {std::pair{"NV-P24S", 104}, {"NV-P12", 110}, {"WUX2448", 115}})
        for (const bool watched : {true, false})
            for (const int at : {1500, 2000, 2500})
                rows.push_back({std::string(name) + (watched ? ", page shown" : ", page hidden") + ", pushing "
                                    + std::to_string(at) + " ms in",
                                type, watched, at});
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(row.type, "127.0.21." + std::to_string(160 + devices.size())));
        devices.back()->settings.watched = row.watched;
        ASSERT_TRUE(devices.back()->ConnectAndLoad()) << row.name;
    }
    const auto allOnline = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) { return on->Online(); });
    };
    for (const auto start = fig::Clock::now(); !allOnline() && fig::Clock::now() - start < std::chrono::seconds(60);)
        fig::TickAll(devices);
    ASSERT_TRUE(allOnline());
    std::vector<std::function<bool()>> lost;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.writeTimeMs = 1000;
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushBeginsWith = sim::PushWithWrite;
        faults.pushFirstMs = rows[i].pushAtMs;
        faults.pushesLeft = 1;
        faults.pushPeriodMs = 60000;
        lost.push_back([&on = *devices[i]] { return !on.handler->IsConnected(); });
    }
    const auto burstAt = fig::Clock::now();
    const FirstMoments lostAt(std::move(lost));
    for (int preset = 1; preset <= 10; ++preset) {
        for (auto& on : devices)
            on->handler->LoadPreset(1 + preset % 3);
        fig::TickAll(devices);
    }
    fig::TickFor(devices, 40);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const sim::SimDevice& device = *devices[i]->device;
        if (const auto at = lostAt.When(i))
            std::printf("%-50s lost %5.2f s after the burst began, %d links\n", rows[i].name.c_str(),
                        fig::Seconds(*at - burstAt), device.Connections());
        else
            std::printf("%-50s kept, %d link, %s\n", rows[i].name.c_str(), device.Connections(),
                        devices[i]->Online() ? "online" : "not online");
    }
}

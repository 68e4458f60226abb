// Figures of slow devices at the program's own link timing, run by hand (they take minutes):
//   tests_models --gtest_also_run_disabled_tests --gtest_filter='SlowLinkFiguresSimTest.*'
// Each prints, per device, when it came online against its load's packets times its pace, how
// many loads it was asked for on how many links, and whether it stayed online for a minute after.
#include "ConnectedModel.h"
#include "ModelSimSupport.h"
#include "device/DeviceConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
        const auto next = Clock::now() + std::chrono::milliseconds(100);
        for (auto& on : devices) {
            on->handler->PopulateLiveData();
            on->app.gui.RunDue();
        }
        while (Clock::now() < next)
            for (auto& on : devices)
                on->app.gui.RunUntil([] { return false; }, 5);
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
// the hang swallowed the question of, the time until it is online and the links it took.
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
        EXPECT_EQ(on.Device().Connections(), runs[i].connections);
    }
}

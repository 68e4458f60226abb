// Devices that hang while their link stays up, through their handler and a simulated device of
// their family: silent, silent but for an empty frame each second, answering the keep-alive only,
// or reads of object 0 only, and hung while they go on pushing their live blocks. Each is lost
// (its tile red) within the bound of the first read it leaves unanswered, page shown or not,
// stays so while it hangs, and is online again once it answers. The program's own live cycle is
// the clock: its ticks are counted (a starved machine makes them fewer, never more).
#include "ModelSimSupport.h"
#include "QuarterLink.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "models/LivePoller.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace modeltests;

// Named, so that nothing here meets the helpers of the other tests built with it in one unit.
namespace hunglink {

using Clock = std::chrono::steady_clock;

constexpr int kSubnet = 18;
constexpr int kNvP12 = 110;  // reads its status objects every second
constexpr int kNvP24s = 104;
constexpr int kNvK8s = 124;  // reads no status object of its own
constexpr int kVorq84 = 125; // reads its status objects every ten seconds
constexpr int kProgramTickMs = 100;

using Hang = std::function<void(sim::DeviceFaults&, bool hung)>;

void Silent(sim::DeviceFaults& faults, bool hung) { faults.silent = hung; }
void SilentButEmptyFrames(sim::DeviceFaults& faults, bool hung)
{
    faults.silent = hung;
    faults.emptyFramePeriodMs = hung ? 1000 : 0;
}
void KeepAliveOnly(sim::DeviceFaults& faults, bool hung) { faults.keepAliveOnly = hung; }
void ObjectZeroOnly(sim::DeviceFaults& faults, bool hung) { faults.objectZeroOnly = hung; }
// Hung behind its network side, which answers the keep-alive, while it pushes its live blocks
// (48, 100) to (48, 104), one each 100 ms in turn.
void KeepAliveOnlyPushingLiveBlocks(sim::DeviceFaults& faults, bool hung)
{
    faults.pushId = 48;
    faults.pushSid = 100;
    faults.pushObjects = 5;
    faults.pushPeriodMs = hung ? 100 : 0;
    faults.keepAliveOnly = hung;
}

// The tile's lamp red: the device is lost (any thread).
bool Red(const models::ModelHandler& handler)
{
    return device::ShowLife(handler.GetLife().state, device::ReadingsAge{0, 1}).lamp == device::Lamp::Red;
}

struct Row {
    const char* name;
    int type;
    bool watched;
    Hang hang;
    int ticksToRed; // the program's live-cycle ticks within which the hung device is red
};

// Devices of the rows online at the program's own timing, then all hung at once: the ticks of the
// live cycle until each turned red, taken by a thread of their own so that slow ticks do not delay
// what is counted, and the ticks until all are red or twice the longest bound passed.
struct Hung {
    explicit Hung(const std::vector<Row>& rows, int host)
    {
        for (const Row& row : rows)
            devices.push_back(quarterlink::OnlineDevice(row.type, testsupport::LoopbackAddress(kSubnet, host++),
                                                        row.watched, false));
        int longest = 0;
        std::vector<std::function<bool()>> red;
        hungAt = Clock::now();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].hang(devices[i]->device->Faults(), true);
            links.push_back(devices[i]->device->Connections());
            red.push_back([this, i] {
                if (!Red(*devices[i]->handler))
                    return false;
                ticksToRed[i] = ticks.load();
                secondsToRed[i] = std::chrono::duration<double>(Clock::now() - hungAt).count();
                return true;
            });
            longest = std::max(longest, rows[i].ticksToRed);
        }
        ticksToRed.assign(rows.size(), -1);
        secondsToRed.assign(rows.size(), -1);
        const FirstMoments allRed(std::move(red));
        for (; !allRed.AllHeld() && ticks < 2 * longest; ++ticks)
            TickEach(devices, kProgramTickMs);
    }

    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    std::vector<int> links; // each device's links when it hung
    std::atomic<int> ticks{0};
    std::vector<int> ticksToRed;
    std::vector<double> secondsToRed;
    Clock::time_point hungAt;
};

} // namespace hunglink

namespace hl = hunglink;

// NV-P12s (status objects read every second) and NV-K8Ss (none read but the live blocks), online,
// pages shown and not, hang: silent, silent but for an empty frame each second, answering the
// keep-alive only or the reads of object 0 only. Each is red within 9.5 s of the hang, counted in
// the program's own live-cycle ticks: the first request after the hang leaves within a second
// (the page's reads, a status batch, or the status word read when nothing else is), and it is lost
// when that request went the bound (8 s) unanswered. While it hangs, the reconnects reach it and
// their links drop, never shown online; once it answers, it is online again.
TEST(HungLinkSimTest, AHungDeviceIsLostWithinNineAndAHalfSecondsWhateverItsNetworkSideStillAnswers)
{
    constexpr int kTicksToRed = 95;
    const std::vector<hl::Row> rows = {
        {"NV-P12 silent, page shown", hl::kNvP12, true, hl::Silent, kTicksToRed},
        {"NV-P12 silent, page hidden", hl::kNvP12, false, hl::Silent, kTicksToRed},
        {"NV-P12 silent but for an empty frame each second, page shown", hl::kNvP12, true, hl::SilentButEmptyFrames,
         kTicksToRed},
        {"NV-P12 silent but for an empty frame each second, page hidden", hl::kNvP12, false, hl::SilentButEmptyFrames,
         kTicksToRed},
        {"NV-P12 keep-alive only, page shown", hl::kNvP12, true, hl::KeepAliveOnly, kTicksToRed},
        {"NV-P12 keep-alive only, page hidden", hl::kNvP12, false, hl::KeepAliveOnly, kTicksToRed},
        {"NV-P12 object 0 only, page shown", hl::kNvP12, true, hl::ObjectZeroOnly, kTicksToRed},
        {"NV-P12 object 0 only, page hidden", hl::kNvP12, false, hl::ObjectZeroOnly, kTicksToRed},
        {"NV-K8S keep-alive only, page shown", hl::kNvK8s, true, hl::KeepAliveOnly, kTicksToRed},
        {"NV-K8S keep-alive only, page hidden", hl::kNvK8s, false, hl::KeepAliveOnly, kTicksToRed},
    };
    hl::Hung hung(rows, 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_GE(hung.ticksToRed[i], 0) << "not red " << hung.ticks << " ticks after the hang";
        EXPECT_LE(hung.ticksToRed[i], rows[i].ticksToRed);
        std::printf("%s: red %d ticks of the live cycle, %.2f s, after the hang\n", rows[i].name, hung.ticksToRed[i],
                    hung.secondsToRed[i]);
    }

    // While hung, a reconnect reaches each device and its link drops again, and no device is ever
    // shown online; counted in rounds of reconnect checks and bounds of the program's ticks.
    std::vector<bool> reconnectedAndDropped(rows.size());
    const auto allDropped = [&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const FamilyOnSim& on = *hung.devices[i];
            if (on.device->Connections() > hung.links[i] && !on.handler->IsConnected())
                reconnectedAndDropped[i] = true;
        }
        return std::all_of(reconnectedAndDropped.begin(), reconnectedAndDropped.end(), [](bool b) { return b; });
    };
    for (int ticks = 0; !allDropped() && ticks < 3 * kTicksToRed; ++ticks) {
        TickEach(hung.devices, hl::kProgramTickMs);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_FALSE(hung.devices[i]->Online()) << rows[i].name << " shown online while hung";
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(reconnectedAndDropped[i]) << rows[i].name;

    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].hang(hung.devices[i]->device->Faults(), false);
    const auto allOnline = [&] {
        return std::all_of(hung.devices.begin(), hung.devices.end(), [](const auto& on) { return on->Online(); });
    };
    for (int ticks = 0; !allOnline() && ticks < 3 * kTicksToRed; ++ticks)
        TickEach(hung.devices, hl::kProgramTickMs);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(hung.devices[i]->Online()) << rows[i].name << " not online again once it answers";
}

// NV-P12s (status objects read every second) and VORQ8.4s (every ten seconds), online, pages shown
// and not, hang while their network side answers the keep-alive and they go on pushing their live
// blocks, each every half second: the pushes may answer the reads of the live blocks, but no push
// answers a status read. Each is red within the bound of the first status read after the hang,
// counted in the program's own live-cycle ticks: an NV-P12 within 10 s, a VORQ8.4 within 19 s.
TEST(HungLinkSimTest, AHungDevicePushingItsLiveBlocksIsLostWithinTheBoundOfItsFirstStatusRead)
{
    // The period of the status reads, the bound and a second for the reads before them.
    const int nvP12Ticks = models::LivePoller::kShortPeriod + 90;
    const int vorqTicks = models::LivePoller::kLongPeriod + 90;
    const std::vector<hl::Row> rows = {
        {"NV-P12, page shown", hl::kNvP12, true, hl::KeepAliveOnlyPushingLiveBlocks, nvP12Ticks},
        {"NV-P12, page hidden", hl::kNvP12, false, hl::KeepAliveOnlyPushingLiveBlocks, nvP12Ticks},
        {"VORQ8.4, page shown", hl::kVorq84, true, hl::KeepAliveOnlyPushingLiveBlocks, vorqTicks},
        {"VORQ8.4, page hidden", hl::kVorq84, false, hl::KeepAliveOnlyPushingLiveBlocks, vorqTicks},
    };
    hl::Hung hung(rows, 20);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_GE(hung.ticksToRed[i], 0) << "not red " << hung.ticks << " ticks after the hang";
        EXPECT_LE(hung.ticksToRed[i], rows[i].ticksToRed);
        EXPECT_GT(hung.devices[i]->device->UnaskedValues(), 20) << "it pushed while it hung";
        std::printf("%s: red %d ticks of the live cycle, %.2f s, after the hang\n", rows[i].name, hung.ticksToRed[i],
                    hung.secondsToRed[i]);
    }
}

// A device hangs, its network side answering the keep-alive or nothing at all, and is lost; the
// program reconnects while it still hangs, and the hang swallows the reconnect's serial question.
// Restored while that link is open, the device never answers the question it dropped: that link is
// lost within the bound, and the device is online on the next one with one load, within the bound,
// a round of reconnect checks and its load, counted in ticks of the live cycle at the program's
// pace (on a link whose bound is 2 s), and stays online on it. A fast device, and a slow one (a
// value each 12 ms, a load of some 9 s) silent but for an empty frame each second.
TEST(HungLinkSimTest, ADeviceBackFromAHangThatSwallowedTheReconnectsQuestionIsOnlineAgainAndStays)
{
    struct Row {
        const char* name;
        int type;
        int paceMs;
        hl::Hang hang;
    };
    const Row rows[] = {
        {"NV-P12 answering the keep-alive only while hung", hl::kNvP12, 0, hl::KeepAliveOnly},
        {"NV-P12 answering nothing while hung", hl::kNvP12, 0, hl::Silent},
        {"NV-P24S at 12 ms a packet, an empty frame each second while hung", hl::kNvP24s, 12, hl::SilentButEmptyFrames},
    };
    const iocp::LinkTiming timing = HangTestTiming();
    const int boundTicks = int(AnswerBound(timing).count()) / hl::kProgramTickMs;
    enum class Phase { Hung, Reconnected, Restored, Online };
    struct Restore {
        Phase phase = Phase::Hung;
        int links = 0;
        int ticksSinceRestore = 0;
        int loadTicks = 0;
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    std::vector<Restore> restores(std::size(rows));
    int host = 40;
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<FamilyOnSim>(row.type, testsupport::LoopbackAddress(hl::kSubnet, host++)));
        FamilyOnSim& on = *devices.back();
        on.handler->Connection().SetLinkTiming(timing);
        ASSERT_TRUE(on.ConnectAndLoad()) << row.name;
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000)) << row.name;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.answerPaceMs = rows[i].paceMs;
        rows[i].hang(faults, true);
        restores[i].links = devices[i]->device->Connections();
        restores[i].loadTicks = rows[i].paceMs * int(devices[i]->source.Keys().size()) / hl::kProgramTickMs;
        devices[i]->device->ClearReceived();
    }
    const auto allOnline = [&] {
        return std::all_of(restores.begin(), restores.end(), [](const Restore& r) { return r.phase == Phase::Online; });
    };
    for (int ticks = 0; !allOnline() && ticks < 40 * boundTicks; ++ticks) {
        TickEach(devices, hl::kProgramTickMs);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            FamilyOnSim& on = *devices[i];
            Restore& restore = restores[i];
            switch (restore.phase) {
            case Phase::Hung:
                // Lost, and a new link is open whose serial question the hang swallowed.
                if (on.device->Connections() > restore.links && on.handler->IsConnected()
                    && RequestsReceived(*on.device, iocp::AspKindRead, 1, 3) > 0)
                    restore.phase = Phase::Reconnected;
                break;
            case Phase::Reconnected:
                rows[i].hang(on.device->Faults(), false);
                restore.links = on.device->Connections();
                on.device->ClearReceived();
                restore.phase = Phase::Restored;
                break;
            case Phase::Restored:
                ++restore.ticksSinceRestore;
                if (on.Online())
                    restore.phase = Phase::Online;
                break;
            case Phase::Online:
                break;
            }
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_EQ(restores[i].phase, Phase::Online);
        std::printf("%s: online %d ticks of the live cycle after the restore\n", rows[i].name,
                    restores[i].ticksSinceRestore);
        // The bound and a keep-alive interval, a round of reconnect checks, and the load.
        EXPECT_LE(restores[i].ticksSinceRestore, boundTicks + 5 + 2 * models::LivePoller::kReconnectPeriod
                                                     + restores[i].loadTicks + 10);
        EXPECT_LE(devices[i]->device->Connections(), restores[i].links + 1) << "links after the restore";
        restores[i].links = devices[i]->device->Connections();
    }
    // It stays online on the link it came back on, with the one load of that link.
    for (int ticks = 0; ticks < 2 * boundTicks; ++ticks)
        TickEach(devices, hl::kProgramTickMs);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_TRUE(devices[i]->Online());
        EXPECT_EQ(devices[i]->device->Connections(), restores[i].links);
        EXPECT_EQ(LoadsAsked(*devices[i]->device), 1) << "load-all requests after the restore";
    }
}

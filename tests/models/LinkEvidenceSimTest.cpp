// What a device's answers prove to its link, through the handler and a simulated device of the
// product's family, at a quarter of the program's time (a keep-alive each 250 ms, a bound of 2 s,
// a live-data tick each 25 ms, paces and periods a quarter of those named): a slow device that
// pushes what the live cycle reads keeps its link; one that pushes every live block is asked for
// none of them while it pushes them and shows its pushed readings; one whose network side alone
// still answers reads of object 0 is lost; a refused load command ends the load Refused whatever the device
// pushed meanwhile; a device with slow writes keeps its link while the user selects presets.
#include "ModelSimSupport.h"
#include "QuarterLink.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace modeltests;

// Named, so that nothing here meets the helpers of the other tests built with it in one unit.
namespace linkevidence {

using namespace quarterlink;
using device::LifeState;

constexpr int kNvP24s = 104;
constexpr int kNvP12 = 110;
constexpr int kWux2448 = 115;
constexpr int kRwb200 = 116;
constexpr int kSubnet = 72;

// A device of a family on a link of the quarter timing (or the program's own), loaded and online.
std::unique_ptr<FamilyOnSim> OnlineDevice(int type, int host, bool watched, bool quarter = true)
{
    return quarterlink::OnlineDevice(type, testsupport::LoopbackAddress(kSubnet, host), watched, quarter);
}

} // namespace linkevidence

namespace le = linkevidence;

// Online devices that then answer one packet each 1.5 s and push their status word (48, 102) each
// 500 ms, their pages not shown: the live cycle leaves (48, 102) out while it is pushed, and the
// device owes ever more keep-alives. Each keeps the one link it was
// found on, with its one load, for 40 s after it slowed.
TEST(LinkEvidenceSimTest, ASlowDevicePushingWhatTheLiveCycleReadsKeepsItsLink)
{
    const int types[] = {le::kNvP24s, le::kWux2448, le::kRwb200};
    int host = 1;
    for (const int type : types) {
        const auto on = le::OnlineDevice(type, host++, false);
        SCOPED_TRACE(on->list->name);
        sim::DeviceFaults& faults = on->device->Faults();
        faults.pushId = 48;
        faults.pushSid = 102;
        faults.pushPeriodMs = le::QuarterMs(500);
        faults.answerPaceMs = le::QuarterMs(1500);
        const auto slowed = le::Clock::now();
        const bool dropped = le::TickUntil(*on, [&] { return on->handler->GetConState() != comm::ComConnected; },
                                       std::chrono::milliseconds(le::QuarterMs(40000)));
        EXPECT_FALSE(dropped) << "link lost " << std::chrono::duration<double>(le::Clock::now() - slowed).count()
                              << " s after it slowed (a quarter of the program's time)";
        EXPECT_EQ(on->device->Connections(), 1);
        EXPECT_EQ(LoadsAsked(*on->device), 1);
    }
}

// Online devices, pages shown, that then push every live block (48, 100) to (48, 104), one each
// 40 ms in turn: once the link has told their pushes from answers, the live cycle reads none of
// them while the pushes go on, nothing is read in their place, and the pushes keep the readings
// fresh; the keep-alive goes out and the device stays online on its one link, never taken for one
// answering only errors.
TEST(LinkEvidenceSimTest, ADevicePushingEveryLiveBlockIsNotAskedForThemAndShowsItsPushedReadings)
{
    const auto bound = le::QuarterBound();
    const int types[] = {le::kNvP12, le::kWux2448};
    int host = 40;
    for (const int type : types) {
        const auto on = le::OnlineDevice(type, host++, true);
        SCOPED_TRACE(on->list->name);
        sim::DeviceFaults& faults = on->device->Faults();
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushObjects = 5;
        faults.pushPeriodMs = le::QuarterMs(160);
        // A value is taken as pushed when it comes while no read of its object is owed before it:
        // with the page shown that takes a few pushes of each.
        const auto allPushed = [&] {
            for (int sid = 100; sid <= 104; ++sid)
                if (!on->handler->Connection().ReadOwed(48, sid))
                    return false;
            return true;
        };
        ASSERT_TRUE(le::TickUntil(*on, allPushed, 4 * bound)) << "its pushes not told from answers";
        // The reads sent before that are answered within the bound.
        le::TickUntil(*on, [] { return false; }, bound);
        on->device->ClearReceived();
        const bool offline = le::TickUntil(*on, [&] { return !on->Online(); }, 4 * bound);
        EXPECT_FALSE(offline) << "shown offline while it pushed its readings: link state "
                              << on->handler->GetConState() << ", status " << on->handler->GetStatus();
        for (const auto& frame : on->device->ReceivedFrames()) {
            EXPECT_FALSE(frame.empty()) << "a frame without a request";
            for (const sim::ReceivedPacket& packet : frame)
                EXPECT_FALSE(packet.Kind() == iocp::AspKindRead && packet.id == 48 && packet.sid >= 100 && packet.sid <= 104)
                    << "asked for (48, " << packet.sid << "), which it pushes";
        }
        // The keep-alive goes out a quarter second after the last frame when nothing else does.
        EXPECT_LT(on->device->LongestQuietMs(), bound.count() / 2);
        const device::ReadingsAge readings = on->handler->CheckReadings();
        ASSERT_TRUE(readings.ageMs);
        EXPECT_LE(*readings.ageMs, readings.boundMs);
        EXPECT_EQ(on->device->Connections(), 1);
    }
}

// An online NV-P12 that hangs while its network side still answers every read of object 0 with an
// error, as it answers the keep-alive (0, 0): nothing it sends proves that it works, and it is lost
// within the bound (2 s) and a keep-alive interval of the hang, page shown or not. The time is
// counted as the link counts it, in the keep-alives it sent after the first request the device left
// unanswered: a starved machine makes them later, never more.
TEST(LinkEvidenceSimTest, AHungDeviceWhoseNetworkSideAnswersReadsOfObjectZeroIsLostWithinTheBound)
{
    const iocp::LinkTiming timing = le::QuarterTiming();
    const auto bound = le::QuarterBound();
    const bool pages[] = {true, false};
    int host = 10;
    for (const bool watched : pages) {
        SCOPED_TRACE(watched ? "page shown" : "page not shown");
        const auto on = le::OnlineDevice(le::kNvP12, host++, watched);
        on->device->Faults().objectZeroOnly = true;
        on->device->ClearReceived(); // from here on every request but of object 0 is left unanswered
        const auto hung = le::Clock::now();
        int keepAlivesToLoss = 0;
        // Looked at by a thread of its own, so that slow ticks do not delay what is measured.
        const FirstMoments lost({[&] {
            if (on->Online())
                return false;
            keepAlivesToLoss = KeepAlivesAfterFirstRequest(*on->device);
            return true;
        }});
        le::TickUntil(*on, [&] { return lost.AllHeld(); }, 4 * bound);
        ASSERT_TRUE(lost.AllHeld()) << "still online " << std::chrono::duration<double>(4 * bound).count()
                                    << " s after the hang";
        std::printf("%s: lost %.2f s, %d keep-alives after the hang\n", watched ? "page shown" : "page not shown",
                    std::chrono::duration<double>(*lost.When(0) - hung).count(), keepAlivesToLoss);
        // The bound, one interval for where in an interval the first unanswered request left, and one
        // for the check that follows it.
        EXPECT_LE(keepAlivesToLoss, timing.maxUnansweredKeepAlives + 2);
    }
}

// An NV-P12 that refuses its load command and pushes a value of an object it has not sent before
// each 60 ms, answering one packet each 200 or 300 ms, at the program's own timing: Reload with its
// page shown. It answered the command with an error and sent none of its values: the load is
// Refused, the pushes notwithstanding, and the device is not shown online.
TEST(LinkEvidenceSimTest, ARefusedLoadIsRefusedWhateverTheDevicePushedBeforeItsAnswer)
{
    const int paces[] = {200, 300};
    int host = 20;
    for (const int pace : paces) {
        SCOPED_TRACE(std::to_string(pace) + " ms a packet");
        const auto on = le::OnlineDevice(le::kNvP12, host++, true, false);
        sim::DeviceFaults& faults = on->device->Faults();
        faults.refuseLoadAll = true;
        faults.pushNewObjects = true;
        faults.pushId = 3000;
        faults.pushSid = 1;
        faults.pushPeriodMs = 60;
        faults.answerPaceMs = pace;
        on->handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        const auto ended = [&] {
            const le::LifeState state = on->handler->GetLife().state;
            return state == le::LifeState::Refused || state == le::LifeState::Online;
        };
        // The Reload leaves the device online until its load is dealt with.
        ASSERT_TRUE(le::TickUntil(*on, [&] { return !on->Online(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(le::TickUntil(*on, ended, std::chrono::seconds(20)));
        for (int tick = 0; tick < 40; ++tick)
            le::Tick(*on);
        EXPECT_EQ(on->handler->GetLife().state, le::LifeState::Refused);
        EXPECT_FALSE(on->Online());
        EXPECT_EQ(LoadsAsked(*on->device), 2) << "the connect's and the Reload's";
    }
}

// An NV-P12 that refuses its load command and, from the moment its link opens, pushes a value of an
// object it has not sent before each 100 ms while it answers one packet each 200 or 300 ms, at
// the program's own timing, its page shown: the reads of its live values wait at the device, so
// the load command of a Reload reaches its turn behind them, and pushes arrive while the device
// works on it. It answered each load command with an error and sent none of its values: the
// connect's load and the Reload's are Refused, and the device is never shown online.
TEST(LinkEvidenceSimTest, ARefusedLoadBehindTheLiveReadsIsRefusedWhateverTheDevicePushedMeanwhile)
{
    const int paces[] = {200, 300};
    int host = 40;
    for (const int pace : paces) {
        SCOPED_TRACE(std::to_string(pace) + " ms a packet");
        auto on = std::make_unique<FamilyOnSim>(le::kNvP12, testsupport::LoopbackAddress(le::kSubnet, host++));
        sim::DeviceFaults& faults = on->device->Faults();
        faults.refuseLoadAll = true;
        faults.pushNewObjects = true;
        faults.pushId = 3000;
        faults.pushSid = 1;
        faults.pushPeriodMs = 100;
        faults.answerPaceMs = pace;
        const auto ended = [&] {
            const le::LifeState state = on->handler->GetLife().state;
            return state == le::LifeState::Refused || state == le::LifeState::Online;
        };
        ASSERT_TRUE(on->ConnectAndLoad());
        ASSERT_TRUE(le::TickUntil(*on, ended, std::chrono::seconds(20)));
        EXPECT_EQ(on->handler->GetLife().state, le::LifeState::Refused) << "the connect's load";
        // The Reload goes out while the device still owes answers to the live reads.
        ASSERT_TRUE(le::TickUntil(*on, [&] { return on->device->AnswersWaiting() >= 2; }, std::chrono::seconds(10)));
        on->handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        ASSERT_EQ(on->handler->GetLife().state, le::LifeState::Reloading);
        ASSERT_TRUE(le::TickUntil(*on, ended, std::chrono::seconds(20)));
        for (int tick = 0; tick < 40; ++tick)
            le::Tick(*on);
        EXPECT_EQ(on->handler->GetLife().state, le::LifeState::Refused) << "the Reload's load";
        EXPECT_FALSE(on->Online());
        EXPECT_EQ(LoadsAsked(*on->device), 2) << "the connect's and the Reload's";
    }
}

// Online devices that answer reads at once and each write 1 s after they could turn to it: the user
// selects ten presets in a row, page shown or not, at the program's own timing (a starved machine
// that delays what the program reads by a second or two is still within its bound). The link
// learns the pace of writes apart from that of the live reads: each keeps its link and is online
// once the writes are worked off.
TEST(LinkEvidenceSimTest, ADeviceWithSlowWritesKeepsItsLinkWhileTheUserSelectsPresets)
{
    struct Row {
        const char* name;
        int type;
        bool watched;
    };
    const Row rows[] = {
        {"NV-P24S, page shown", le::kNvP24s, true},
        {"NV-P12, page not shown", le::kNvP12, false},
    };
    int host = 30;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto on = le::OnlineDevice(row.type, host++, row.watched, false);
        on->device->Faults().writeTimeMs = 1000;
        const auto start = le::Clock::now();
        const auto lost = [&] { return on->handler->GetConState() != comm::ComConnected; };
        bool dropped = false;
        for (int preset = 1; preset <= 10 && !dropped; ++preset) {
            on->handler->LoadPreset(1 + preset % 3);
            dropped = le::TickUntil(*on, lost, std::chrono::milliseconds(300));
        }
        // Once the writes are worked off, the device answers the live reads queued behind them.
        if (!dropped)
            dropped = le::TickUntil(*on, [&] { return lost() || on->device->AnswersWaiting() == 0; },
                                    std::chrono::seconds(60))
                      && lost();
        EXPECT_FALSE(dropped) << "link lost " << std::chrono::duration<double>(le::Clock::now() - start).count()
                              << " s after the first preset";
        EXPECT_TRUE(le::TickUntil(*on, [&] { return on->Online(); }, std::chrono::seconds(5)));
        EXPECT_EQ(on->device->Connections(), 1);
    }
}

// What a device's answers prove to its link, through the handler and a simulated device of the
// product's family, at a quarter of the program's time (a keep-alive each 250 ms, a bound of 2 s,
// a live-data tick each 25 ms, paces and periods a quarter of those named) unless a test says
// otherwise: a slow device that pushes what the live cycle reads keeps its link; one that pushes
// every live block is still read, one read of each at a time; a refused load command ends the
// load Refused whatever the device pushed meanwhile; a device with slow writes keeps its link
// while the user selects presets, whatever it pushes meanwhile; and a Repush it refuses write by
// write ends Refused, pushes or not.
#include "ModelSimSupport.h"
#include "QuarterLink.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "models/LivePoller.h"
#include "support/LoopbackBlock.h"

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

// Named, so that nothing here meets the helpers of the other tests built with it in one unit.
namespace linkevidence {

using namespace quarterlink;
using device::LifeState;

constexpr int kNvP24s = 104;
constexpr int kNvP12 = 110;
constexpr int kWux2448 = 115;
constexpr int kRwb200 = 116;
constexpr int kVorq84 = 125;
constexpr int kSubnet = 72;
constexpr int kProgramTickMs = 100;

// A device of a family on a link of the quarter timing (or the program's own), loaded and online.
std::unique_ptr<FamilyOnSim> OnlineDevice(int type, int host, bool watched, bool quarter = true)
{
    return quarterlink::OnlineDevice(type, testsupport::LoopbackAddress(kSubnet, host), watched, quarter);
}

} // namespace linkevidence

namespace le = linkevidence;

// Online devices that then answer one packet each 1.5 s and push their status word (48, 102) each
// 500 ms, their pages not shown: the live cycle still reads (48, 102). Each keeps the one link it
// was found on, with its one load, for 40 s after it slowed.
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
        on->device->ClearReceived();
        const auto slowed = le::Clock::now();
        const bool dropped = le::TickUntil(*on, [&] { return on->handler->GetConState() != comm::ComConnected; },
                                       std::chrono::milliseconds(le::QuarterMs(40000)));
        EXPECT_FALSE(dropped) << "link lost " << std::chrono::duration<double>(le::Clock::now() - slowed).count()
                              << " s after it slowed (a quarter of the program's time)";
        EXPECT_EQ(on->device->Connections(), 1);
        EXPECT_EQ(LoadsAsked(*on->device), 0) << "loaded again";
        EXPECT_GT(RequestsReceived(*on->device, iocp::AspKindRead, 48, 102), 1) << "the pushed status word read";
    }
}

// Online devices, pages shown, answering one packet each 100 ms, that push every live block
// (48, 100) to (48, 104), one each 40 ms in turn: the live cycle still reads each of them, sends
// no frame without a request, and the readings shown stay within the bound; the device stays online
// on its one link. A push that comes while its block's read is the first owed is taken for that
// read's answer, and the block may be read once more before the device answered it, never more.
TEST(LinkEvidenceSimTest, ADevicePushingEveryLiveBlockIsStillReadOneReadOfEachAtATime)
{
    const int types[] = {le::kNvP12, le::kWux2448};
    int host = 40;
    for (const int type : types) {
        const auto on = le::OnlineDevice(type, host++, true);
        SCOPED_TRACE(on->list->name);
        const std::vector<model::Obj> blocks = models::LivePoller::LiveBlocks(on->handler->GetFamily());
        sim::DeviceFaults& faults = on->device->Faults();
        faults.answerPaceMs = le::QuarterMs(100);
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushObjects = 5;
        faults.pushPeriodMs = le::QuarterMs(160);
        on->device->ClearReceived();
        on->device->ClearAnswerWaits();
        const bool offline = le::TickUntil(*on, [&] { return !on->Online(); }, 8 * le::QuarterBound());
        EXPECT_FALSE(offline) << "shown offline while it pushed its readings: link state "
                              << on->handler->GetConState() << ", status " << on->handler->GetStatus();
        for (const model::Obj block : blocks)
            EXPECT_GT(RequestsReceived(*on->device, iocp::AspKindRead, block.id, block.sid), 5)
                << "(48, " << block.sid << ") read while it is pushed";
        for (const auto& frame : on->device->ReceivedFrames())
            EXPECT_FALSE(frame.empty()) << "a frame without a request";
        EXPECT_LE(on->device->MostReadsOfOneObjectWaiting(), 2) << "reads of one object piled up";
        const device::ReadingsAge readings = on->handler->CheckReadings();
        ASSERT_TRUE(readings.ageMs);
        EXPECT_LE(*readings.ageMs, readings.boundMs);
        EXPECT_EQ(on->device->Connections(), 1);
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

// Online devices whose writes each take a second, acknowledged when done, at the program's own
// timing: the user selects ten presets in a row, one a tick (twenty writes, each preset's number
// and its load command), page shown or not. A device pushes its levels (48, 100) once, 1.5 to
// 2.5 s into the burst (with its page shown, the live read of (48, 100) waits behind the writes
// then), or pushes nothing. Each answers every request in order, each within the bound of its previous answer: it
// keeps its link all through the burst (its tile never red, no reconnect, no load) and is online
// once the writes are worked off, the last preset selected in the device.
TEST(LinkEvidenceSimTest, ABurstOfSlowWritesWithAPushDuringItKeepsTheLink)
{
    struct Row {
        const char* name;
        int type;
        bool watched;
        int pushAtMs; // into the burst (0: no push)
    };
    const Row rows[] = {
        {"NV-P24S, page shown, pushing 1.5 s in", le::kNvP24s, true, 1500},
        {"NV-P24S, page shown, pushing 2.0 s in", le::kNvP24s, true, 2000},
        {"NV-P24S, page shown, pushing 2.5 s in", le::kNvP24s, true, 2500},
        {"NV-P12, page shown, pushing 1.5 s in", le::kNvP12, true, 1500},
        {"NV-P12, page shown, pushing 2.0 s in", le::kNvP12, true, 2000},
        {"NV-P12, page shown, pushing 2.5 s in", le::kNvP12, true, 2500},
        {"WUX2448, page shown, pushing 1.5 s in", le::kWux2448, true, 1500},
        {"WUX2448, page shown, pushing 2.0 s in", le::kWux2448, true, 2000},
        {"WUX2448, page shown, pushing 2.5 s in", le::kWux2448, true, 2500},
        {"NV-P12, page hidden, pushing 2.0 s in", le::kNvP12, false, 2000},
        {"NV-P12, page shown, no push", le::kNvP12, true, 0},
    };
    constexpr int kSelections = 10;
    constexpr int kLastPreset = 1 + kSelections % 3;
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 30;
    for (const Row& row : rows) {
        devices.push_back(le::OnlineDevice(row.type, host++, row.watched, false));
        ASSERT_TRUE(devices.back()->Online()) << row.name;
    }
    std::vector<std::function<bool()>> lost;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        FamilyOnSim& on = *devices[i];
        sim::DeviceFaults& faults = on.device->Faults();
        faults.writeTimeMs = 1000;
        if (rows[i].pushAtMs > 0) {
            faults.pushId = 48;
            faults.pushSid = 100;
            faults.pushBeginsWith = sim::PushWithWrite;
            faults.pushFirstMs = rows[i].pushAtMs;
            faults.pushesLeft = 1;
            faults.pushPeriodMs = 60000;
        }
        on.device->ClearReceived();
        lost.push_back([&on] { return on.handler->GetConState() != comm::ComConnected; });
    }
    const FirstMoments lostAt(std::move(lost));
    std::vector<bool> red(devices.size());
    const auto tick = [&] {
        TickEach(devices, le::kProgramTickMs);
        for (std::size_t i = 0; i < devices.size(); ++i)
            red[i] = red[i] || ShownNow(*devices[i]->handler).lamp == device::Lamp::Red;
    };
    for (int preset = 1; preset <= kSelections; ++preset) {
        for (auto& on : devices)
            on->handler->LoadPreset(1 + preset % 3);
        tick();
    }
    // Twenty writes of a second each: the burst is worked off some twenty seconds after it began.
    const auto workedOff = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) {
            return !on->handler->IsConnected() || (on->device->AnswersWaiting() == 0 && on->Online());
        });
    };
    const auto start = le::Clock::now();
    while (!workedOff() && le::Clock::now() - start < std::chrono::seconds(90))
        tick();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const FamilyOnSim& on = *devices[i];
        EXPECT_FALSE(lostAt.When(i)) << "link lost "
                                     << std::chrono::duration<double>(lostAt.When(i).value_or(start) - start).count()
                                     << " s after the last selection";
        EXPECT_FALSE(red[i]) << "its tile turned red";
        EXPECT_EQ(on.device->Connections(), 1) << "reconnected";
        EXPECT_EQ(LoadsAsked(*on.device), 0);
        EXPECT_EQ(RequestsReceived(*on.device, iocp::AspKindWrite, 5, 10), kSelections);
        EXPECT_EQ(on.device->UnaskedValues(), rows[i].pushAtMs > 0 ? 1 : 0) << "values pushed";
        EXPECT_TRUE(on.Online());
        EXPECT_EQ(on.Value(5, 10), kLastPreset);
    }
}

// Online devices, pages shown, whose writes each take a second and are refused, each answered with
// an error when the device is done with it, at a quarter of the program's time: the user chooses
// Repush. Some push their levels (48, 100) once, 1.5 to 2.5 s into the writes. Every write the Repush sent
// was refused: it ends Refused, pushed or not, the device not online, on the link it had.
TEST(LinkEvidenceSimTest, ARepushRefusedWriteByWriteEndsRefusedWhateverThePushes)
{
    struct Row {
        const char* name;
        int type;
        int pushAtMs; // into the writes, in the program's time (0: no push)
    };
    const Row rows[] = {
        {"NV-P12", le::kNvP12, 0},   {"NV-P12, pushing 1.5 s in", le::kNvP12, 1500},
        {"WUX2448", le::kWux2448, 0}, {"WUX2448, pushing 2.5 s in", le::kWux2448, 2500},
        {"VORQ8.4", le::kVorq84, 0},  {"VORQ8.4, pushing 2 s in", le::kVorq84, 2000},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 60;
    for (const Row& row : rows) {
        devices.push_back(le::OnlineDevice(row.type, host++, true));
        ASSERT_TRUE(devices.back()->Online()) << row.name;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.writeTimeMs = le::QuarterMs(1000);
        faults.refuseWrites = true;
        if (rows[i].pushAtMs > 0) {
            faults.pushId = 48;
            faults.pushSid = 100;
            faults.pushBeginsWith = sim::PushWithWrite;
            faults.pushFirstMs = le::QuarterMs(rows[i].pushAtMs);
            faults.pushesLeft = 1;
            faults.pushPeriodMs = 60000;
        }
        devices[i]->device->ClearReceived();
        devices[i]->handler->ChangeDeviceState(device::CDS_PUSH, 0);
    }
    const auto ended = [](const FamilyOnSim& on) {
        const le::LifeState state = on.handler->GetLife().state;
        return state != le::LifeState::Reloading && state != le::LifeState::Loading;
    };
    const auto start = le::Clock::now();
    // About a hundred writes of a quarter second each.
    while (!std::all_of(devices.begin(), devices.end(), [&](const auto& on) { return ended(*on); })
           && le::Clock::now() - start < std::chrono::seconds(90))
        TickEach(devices, le::kTickMs);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const FamilyOnSim& on = *devices[i];
        EXPECT_GT(RequestsReceived(*on.device, iocp::AspKindWrite), 50) << "the Repush's writes";
        EXPECT_EQ(on.handler->GetLife().state, le::LifeState::Refused);
        EXPECT_FALSE(on.Online());
        EXPECT_EQ(on.device->UnaskedValues(), rows[i].pushAtMs > 0 ? 1 : 0) << "values pushed";
        EXPECT_EQ(on.device->Connections(), 1);
    }
}

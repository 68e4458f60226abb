// Devices that push some of their live blocks unasked, through their handler and a simulated device
// of their family: only an error answer counts against a device, and every reading shown is as old
// as its own last value. Devices pushing a live block answer their reads and stay online, page
// shown or not; slow ones owe no keep-alive after their load, show fresh readings once it is in
// and the note whenever their readings are older than the bound; on a healthy one the note never
// shows, however seldom it pushes; one answering every read with an error is refused while it
// pushes.
#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace modeltests;

namespace {

using Clock = std::chrono::steady_clock;
using device::LifeState;
using device::PageNote;

constexpr int kNvK34l = 108;
constexpr int kNvZ6 = 101;
constexpr int kNvK8s = 124;

constexpr int kQuarter = 4;

// One tick of the live cycle for every device, tickMs apart.
void Tick(std::vector<std::unique_ptr<FamilyOnSim>>& devices, int tickMs)
{
    const auto next = Clock::now() + std::chrono::milliseconds(tickMs);
    for (auto& on : devices) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    while (Clock::now() < next)
        for (auto& on : devices)
            on->app.gui.RunUntil([] { return false; }, 2);
}

struct Pusher {
    const char* name;
    int type;
    std::uint16_t sid; // the live block (48, sid) pushed
    int periodMs;
    bool watched;
};

// A device of the row connected at the timing, pushing from the start.
std::unique_ptr<FamilyOnSim> Pushing(const Pusher& row, int host, const iocp::LinkTiming& timing)
{
    auto on = std::make_unique<FamilyOnSim>(row.type, testsupport::LoopbackAddress(24, host));
    on->settings.watched = row.watched;
    on->handler->Connection().SetLinkTiming(timing);
    sim::DeviceFaults& faults = on->device->Faults();
    faults.pushId = 48;
    faults.pushSid = row.sid;
    faults.pushPeriodMs = row.periodMs;
    EXPECT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    return on;
}

} // namespace

// Devices answering every request and pushing a live block, at the program's own timing (a bound
// of 8 s): an NV-K3-4L and an NV-Z6 pushing (48, 100) each 50 ms, an NV-P12 and an NV-K8S pushing
// (48, 102) each 500 ms, pages shown and not. No read of theirs is answered with an error: each
// stays online for three bounds after it came online, never refused.
TEST(PushedReadingsSimTest, ADevicePushingALiveBlockIsNeverRefusedForErrorsItNeverSent)
{
    const Pusher rows[] = {
        {"NV-K3-4L, (48, 100) each 50 ms, page hidden", kNvK34l, 100, 50, false},
        {"NV-Z6, (48, 100) each 50 ms, page shown", kNvZ6, 100, 50, true},
        {"NV-P12, (48, 102) each 500 ms, page hidden", kNvP12, 102, 500, false},
        {"NV-K8S, (48, 102) each 500 ms, page shown", kNvK8s, 102, 500, true},
    };
    const iocp::LinkTiming timing; // the program's
    const auto bound = AnswerBound(timing);
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 1;
    for (const Pusher& row : rows)
        devices.push_back(Pushing(row, host++, timing));

    const std::size_t count = devices.size();
    std::vector<std::optional<Clock::time_point>> onlineAt(count);
    std::vector<std::optional<Clock::duration>> leftOnlineAfter(count);
    std::vector<LifeState> leftFor(count, LifeState::Online);
    const auto watchedLongEnough = [&] {
        for (std::size_t i = 0; i < count; ++i)
            if (!onlineAt[i] || (!leftOnlineAfter[i] && Clock::now() - *onlineAt[i] < 3 * bound))
                return false;
        return true;
    };
    const auto start = Clock::now();
    while (!watchedLongEnough() && Clock::now() - start < 3 * bound + std::chrono::seconds(20)) {
        Tick(devices, 100);
        for (std::size_t i = 0; i < count; ++i) {
            const LifeState state = devices[i]->handler->GetLife().state;
            if (!onlineAt[i] && state == LifeState::Online)
                onlineAt[i] = Clock::now();
            if (onlineAt[i] && !leftOnlineAfter[i] && state != LifeState::Online) {
                leftOnlineAfter[i] = Clock::now() - *onlineAt[i];
                leftFor[i] = state;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_TRUE(onlineAt[i]) << "never online";
        EXPECT_FALSE(leftOnlineAfter[i]) << "state " << int(leftFor[i]) << " "
                                         << std::chrono::duration<double>(leftOnlineAfter[i].value_or(Clock::duration{})).count()
                                         << " s after online";
        EXPECT_EQ(devices[i]->device->Connections(), 1);
        EXPECT_GT(devices[i]->device->UnaskedValues(), 20) << "it pushed all along";
    }
}

// NV-P12s pushing their status word (48, 102) each 500 ms from the moment they are connected,
// pages shown, whose loads end slowly: the last 40 packets of each at 1, 1.5 or 2.5 s a packet, as
// it answers from then on. At a quarter of the program's time (a keep-alive each 250 ms, a bound of
// 2 s, paces and periods a quarter of those named). No keep-alive goes out while the device owes
// its load and the reads behind it, so none waits behind its work: once the load is in, its
// readings are fresh (no older than those few packets take it) within the few packets of the reads
// queued behind the load. For four bounds after, the readings of the device at 1 s a packet stay
// fresh, those of the slower two grow older than the bound between their reads, and the page says
// it waits for the device's readings whenever they are; each device keeps its one link.
TEST(PushedReadingsSimTest, SlowDevicesOweNoKeepAliveAfterTheirLoadAndShowOldReadingsWithTheNote)
{
    constexpr int kSlowTail = 40;   // packets of the load at the slow pace
    constexpr int kFewPackets = 10; // the reads queued behind the load, and a few more
    const int paces[] = {1000 / kQuarter, 1500 / kQuarter, 2500 / kQuarter};
    const iocp::LinkTiming timing = QuarterOfProgramTiming();
    const int tickMs = 100 / kQuarter;
    const int watchTicks = 4 * int(AnswerBound(timing).count()) / tickMs;
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 20;
    for (std::size_t i = 0; i < std::size(paces); ++i) {
        devices.push_back(Pushing({"NV-P12", kNvP12, 102, 500 / kQuarter, true}, host++, timing));
        devices.back()->device->Faults().answerPaceMs = 1;
    }
    struct Seen {
        bool loadQueued = false;            // the device had its load's answers queued
        std::optional<int> answersAtSlow;   // answers sent, and waiting, when it slowed
        int waitingAtSlow = 0;
        std::optional<int> packetsToFresh;  // answers sent after those waiting then, until the readings were fresh
        int ticksAfterFresh = 0;
        int oldTicks = 0;                   // ticks with readings older than the bound
        int oldWithoutNote = 0;
        bool lost = false;
    };
    std::vector<Seen> seen(devices.size());
    const auto watched = [&](const Seen& s) { return s.packetsToFresh && s.ticksAfterFresh >= watchTicks; };
    const auto start = Clock::now();
    while (!std::all_of(seen.begin(), seen.end(), watched) && Clock::now() - start < std::chrono::seconds(120)) {
        Tick(devices, tickMs);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            FamilyOnSim& on = *devices[i];
            Seen& s = seen[i];
            s.loadQueued = s.loadQueued || (LoadsAsked(*on.device) == 1 && on.device->AnswersWaiting() > kSlowTail);
            if (!s.answersAtSlow && s.loadQueued && on.device->AnswersWaiting() <= kSlowTail) {
                // The rest of its load, and everything after it, at its slow pace.
                on.device->Faults().answerPaceMs = paces[i];
                s.answersAtSlow = on.device->AnswersSent();
                s.waitingAtSlow = on.device->AnswersWaiting();
                on.device->ClearReceived();
            }
            if (!s.answersAtSlow)
                continue;
            s.lost = s.lost || !on.handler->IsConnected();
            if (!on.Online())
                continue;
            const device::ReadingsAge readings = on.handler->CheckReadings();
            // Fresh: no older than the few packets of the reads behind the load take the device.
            if (!s.packetsToFresh) {
                if (readings.ageMs && *readings.ageMs <= kFewPackets * paces[i])
                    s.packetsToFresh = on.device->AnswersSent() - *s.answersAtSlow - s.waitingAtSlow;
                continue;
            }
            ++s.ticksAfterFresh;
            if (readings.ageMs && *readings.ageMs > readings.boundMs + tickMs) {
                ++s.oldTicks;
                s.oldWithoutNote += ShownNow(*on.handler).note != PageNote::WaitingForReadings;
            }
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(std::to_string(paces[i] * kQuarter) + " ms a packet");
        const FamilyOnSim& on = *devices[i];
        ASSERT_TRUE(seen[i].answersAtSlow) << "its load never came";
        EXPECT_FALSE(seen[i].lost);
        EXPECT_EQ(RequestsReceived(*on.device, iocp::AspKindRead, 0, 0), 0) << "keep-alives it owed";
        ASSERT_TRUE(seen[i].packetsToFresh)
            << "its readings never fresh after its load: state " << int(on.handler->GetLife().state) << ", readings "
            << on.handler->CheckReadings().ageMs.value_or(-1) << " ms old, " << on.device->AnswersWaiting()
            << " answers waiting";
        EXPECT_LE(*seen[i].packetsToFresh, kFewPackets);
        EXPECT_EQ(seen[i].oldWithoutNote, 0) << "of " << seen[i].oldTicks << " ticks with readings older than the bound";
        EXPECT_GT(on.device->UnaskedValues(), 10) << "it pushed all along";
        EXPECT_EQ(on.device->Connections(), 1);
        std::printf("%d ms a packet: readings fresh %d packets after those waiting as it slowed, then %d of %d ticks "
                    "older than the bound\n",
                    paces[i] * kQuarter, *seen[i].packetsToFresh, seen[i].oldTicks, seen[i].ticksAfterFresh);
    }
    // At 1 s a packet a round of the reads takes it less than the bound: the readings stay fresh (but
    // for a tick now and then on a busy machine), not held back behind anything queued in the load.
    EXPECT_LE(seen.front().oldTicks, seen.front().ticksAfterFresh / 20) << "the fastest device's readings old";
    EXPECT_GT(seen.back().oldTicks, 0) << "the slowest device's readings never older than the bound";
}

// Healthy NV-P12s and WUX2448s that answer at once and push their status word (48, 102) each 9 s,
// a period longer than the bound, pages shown and not, for 200 s, at a quarter of the program's
// time: the live cycle reads the status word as any other reading, so the page never says it waits
// for the device's readings, not even for a tick.
TEST(PushedReadingsSimTest, TheNoteNeverShowsOnAHealthyDeviceWhosePushesComeLessOftenThanTheBound)
{
    const Pusher rows[] = {
        {"NV-P12, page shown", kNvP12, 102, 9000 / kQuarter, true},
        {"NV-P12, page hidden", kNvP12, 102, 9000 / kQuarter, false},
        {"WUX2448, page shown", kWux2448, 102, 9000 / kQuarter, true},
        {"WUX2448, page hidden", kWux2448, 102, 9000 / kQuarter, false},
    };
    const iocp::LinkTiming timing = QuarterOfProgramTiming();
    const int tickMs = 100 / kQuarter;
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 40;
    for (const Pusher& row : rows)
        devices.push_back(Pushing(row, host++, timing));
    const auto ready = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) {
            return on->Online() && ShownNow(*on->handler).note == PageNote::None;
        });
    };
    for (const auto start = Clock::now(); !ready() && Clock::now() - start < std::chrono::seconds(20);)
        Tick(devices, tickMs);
    ASSERT_TRUE(ready());
    std::vector<int> noted(devices.size());
    const int ticks = 200000 / kQuarter / tickMs;
    for (int tick = 0; tick < ticks; ++tick) {
        Tick(devices, tickMs);
        for (std::size_t i = 0; i < devices.size(); ++i)
            noted[i] += ShownNow(*devices[i]->handler).note != PageNote::None;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(noted[i], 0) << "ticks with a note of " << ticks;
        EXPECT_GE(devices[i]->device->UnaskedValues(), 20) << "it pushed all along";
        EXPECT_EQ(devices[i]->device->Connections(), 1);
    }
}

// NV-P12s pushing (48, 102) each 500 ms that begin to answer every request with an error, page shown
// and not, at a quarter of the program's time: the pushes renew the status word only, and never
// clear the errors; each is refused a bound after its errors began (8-12 s in the program's time).
TEST(PushedReadingsSimTest, APushingDeviceAnsweringOnlyErrorsIsRefusedWithinTheBound)
{
    const iocp::LinkTiming timing = QuarterOfProgramTiming();
    const auto bound = AnswerBound(timing);
    const int tickMs = 100 / kQuarter;
    const bool pages[] = {true, false};
    int host = 30;
    for (const bool watched : pages) {
        SCOPED_TRACE(watched ? "page shown" : "page hidden");
        std::vector<std::unique_ptr<FamilyOnSim>> devices;
        devices.push_back(Pushing({"NV-P12", kNvP12, 102, 500 / kQuarter, watched}, host++, timing));
        FamilyOnSim& on = *devices.front();
        for (const auto start = Clock::now(); !on.Online() && Clock::now() - start < std::chrono::seconds(10);)
            Tick(devices, tickMs);
        ASSERT_TRUE(on.Online());
        // A few ticks online with its readings in.
        for (int tick = 0; tick < 10; ++tick)
            Tick(devices, tickMs);
        ASSERT_EQ(on.handler->GetLife().state, LifeState::Online);

        const StallMeter stalls;
        on.device->Faults().errorAnswers = true;
        const auto errorsBegin = Clock::now();
        const auto refused = [&] { return on.handler->GetLife().state == LifeState::Refused; };
        while (!refused() && Clock::now() - errorsBegin < 3 * bound)
            Tick(devices, tickMs);
        const auto after = Clock::now() - errorsBegin;
        ASSERT_TRUE(refused()) << "state " << int(on.handler->GetLife().state) << " "
                               << std::chrono::duration<double>(after).count() << " s after the errors began";
        EXPECT_GE(after, bound) << "refused before its errors lasted the bound";
        // How late it was refused is counted in the time the process could run.
        EXPECT_LE(after - stalls.StalledBetween(errorsBegin, Clock::now()), bound + bound / 2);
        EXPECT_EQ(ShownNow(*on.handler).note, PageNote::Refused);
        EXPECT_EQ(on.Value(60001, 43), 0) << "the page's online lamp is off";
    }
}

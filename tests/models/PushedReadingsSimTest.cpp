// Devices that push some of their live blocks unasked, through their handler and a simulated device
// of their family: only an error answer counts against a device, and every reading shown is as old
// as its own last value. Devices pushing a live block answer their reads and stay online, page
// shown or not; a slow one shows its readings as old once the ones it does not push are older than
// the bound, whatever it pushes; one answering every read with an error is refused while it pushes.

#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <chrono>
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

// What the device's page shows now (GUI thread, the test's).
device::LifeShown Shown(models::ModelHandler& handler)
{
    const device::LifeSnapshot life = handler.GetLife();
    const device::ReadingsAge readings =
        life.state == LifeState::Online ? handler.CheckReadings() : device::ReadingsAge{};
    return device::ShowLife(life.state, readings);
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

// An NV-P12 pushing its status word (48, 102) each 500 ms slows to one answer packet a second, its
// page shown, at a quarter of the program's time (a bound of 2 s). Its pushes keep coming at once,
// its other readings wait behind the keep-alives: the age shown is that of the oldest reading, and
// the page says it waits for them once they are older than the bound. Once it answers at once
// again, they come and the note goes.
TEST(PushedReadingsSimTest, ASlowDevicesReadingsAreAsOldAsTheirOwnLastValueWhateverItPushes)
{
    const iocp::LinkTiming timing = QuarterOfProgramTiming();
    const auto bound = AnswerBound(timing);
    const int tickMs = 100 / kQuarter;
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    devices.push_back(Pushing({"NV-P12", kNvP12, 102, 500 / kQuarter, true}, 20, timing));
    FamilyOnSim& on = *devices.front();
    const auto online = [&] { return on.Online() && Shown(*on.handler).note == PageNote::None; };
    for (const auto start = Clock::now(); !online() && Clock::now() - start < std::chrono::seconds(10);)
        Tick(devices, tickMs);
    ASSERT_TRUE(online());

    on.device->Faults().answerPaceMs = 1000 / kQuarter;
    const int pushedBefore = on.device->UnaskedValues();
    const auto slowed = Clock::now();
    std::optional<Clock::duration> notedAfter;
    std::int64_t oldestShownMs = 0;
    while (!notedAfter && Clock::now() - slowed < 4 * bound) {
        Tick(devices, tickMs);
        const device::ReadingsAge readings = on.handler->CheckReadings();
        oldestShownMs = std::max(oldestShownMs, readings.ageMs.value_or(0));
        if (Shown(*on.handler).note == PageNote::WaitingForReadings)
            notedAfter = Clock::now() - slowed;
    }
    EXPECT_GT(on.device->UnaskedValues() - pushedBefore, 10) << "it pushed all along";
    ASSERT_TRUE(notedAfter) << "the readings shown were at most " << oldestShownMs
                            << " ms old while the device owed its answers";
    EXPECT_GT(*notedAfter, bound) << "noted before any reading could be older than the bound";
    EXPECT_EQ(on.handler->GetLife().state, LifeState::Online) << "the device itself is online";
    EXPECT_EQ(on.device->Connections(), 1);

    on.device->Faults().answerPaceMs = 0;
    const auto fast = Clock::now();
    while (Shown(*on.handler).note != PageNote::None && Clock::now() - fast < 3 * bound)
        Tick(devices, tickMs);
    EXPECT_EQ(Shown(*on.handler).note, PageNote::None) << "the note stayed after the readings came";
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
        EXPECT_EQ(Shown(*on.handler).note, PageNote::Refused);
        EXPECT_EQ(on.Value(60001, 43), 0) << "the page's online lamp is off";
    }
}

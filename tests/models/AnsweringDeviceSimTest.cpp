// Devices that answer every request in order, through their handler and a simulated device of
// their family, at a quarter of the program's time (a keep-alive each 250 ms, a bound of 2 s, a
// live-data tick each 25 ms, paces and periods a quarter of those named): a device that pushes its
// status word, one that holds objects its description lacks, one that answers a packet each 2.5 s,
// one that answers a packet each second and then each 2.5 s. Each keeps the one link it was found
// on with its one load; the slow ones show their readings as old once they are older than the
// bound. A device whose answers fall ever further behind shows its readings as old, and is lost
// only once nothing came back for the bound.
#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "QuarterLink.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"
#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace answering_device_sim {

using namespace modeltests;

namespace {

using Clock = std::chrono::steady_clock;
using device::LifeState;

using quarterlink::kQuarter;
using quarterlink::kTickMs;
using quarterlink::QuarterTiming;

std::chrono::milliseconds Quarter(std::chrono::milliseconds programTime) { return programTime / kQuarter; }

// One tick of the live cycle for every device.
template <typename Devices>
void Tick(Devices& devices)
{
    const auto next = Clock::now() + std::chrono::milliseconds(kTickMs);
    for (auto& on : devices) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    while (Clock::now() < next)
        for (auto& on : devices)
            on->app.gui.RunUntil([] { return false; }, 2);
}

// A device of a family on a link of the quarter timing, connected.
std::unique_ptr<FamilyOnSim> Connected(int type, const std::string& address, bool watched = true)
{
    auto on = std::make_unique<FamilyOnSim>(type, address);
    on->settings.watched = watched;
    on->handler->Connection().SetLinkTiming(QuarterTiming());
    EXPECT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    return on;
}

// The frames holding a live read (of object 48) a device received since its record was cleared:
// the live cycle's batches.
int LiveBatchesReceived(const sim::SimDevice& device)
{
    int batches = 0;
    for (const auto& frame : device.ReceivedFrames())
        batches += std::any_of(frame.begin(), frame.end(),
                               [](const sim::ReceivedPacket& p) { return p.Kind() == 0 && p.id == 48; });
    return batches;
}

} // namespace

// An NV-P24S and a WUX2448 that answer at once and push their status word (48, 102) each 500 ms,
// their pages not shown: the cycle reads (48, 102) each second and the live blocks now and then,
// and a pushed value of (48, 102) cannot be told from its answer. Each keeps the one link it was
// found on, with its one load, for 40 s.
TEST(AnsweringDeviceSimTest, ADeviceThatPushesItsStatusWordKeepsItsLinkWhileItAnswers)
{
    const int types[] = {kNvP24s, kWux2448};
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 1;
    for (const int type : types) {
        devices.push_back(std::make_unique<FamilyOnSim>(type, testsupport::LoopbackAddress(23, host++)));
        FamilyOnSim& on = *devices.back();
        on.settings.watched = false;
        on.handler->Connection().SetLinkTiming(QuarterTiming());
        sim::DeviceFaults& faults = on.device->Faults();
        faults.pushId = 48;
        faults.pushSid = 102;
        faults.pushPeriodMs = int(Quarter(std::chrono::milliseconds(500)).count());
        ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    }
    const auto start = Clock::now();
    std::vector<std::optional<Clock::duration>> onlineAfter(devices.size());
    std::vector<std::optional<Clock::duration>> droppedAfter(devices.size());
    while (Clock::now() - start < Quarter(std::chrono::seconds(40))) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const bool online = devices[i]->Online();
            if (!onlineAfter[i] && online)
                onlineAfter[i] = Clock::now() - start;
            if (onlineAfter[i] && !online && !droppedAfter[i])
                droppedAfter[i] = Clock::now() - start;
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(devices[i]->list->name);
        const sim::SimDevice& device = *devices[i]->device;
        EXPECT_TRUE(onlineAfter[i]) << "never online";
        EXPECT_FALSE(droppedAfter[i]) << "dropped " << std::chrono::duration<double>(*droppedAfter[i]).count()
                                      << " s in (a quarter of the program's time)";
        EXPECT_EQ(device.Connections(), 1);
        EXPECT_EQ(LoadsAsked(device), 1);
        EXPECT_GT(device.UnaskedValues(), 40) << "it pushed all along";
    }
}

// An NV-P12 whose firmware holds 120 objects its description lacks, (19, 0) to (19, 119), between
// the described ones, answering one packet each 100 ms: its load sends them in their place, 12 s of
// values nobody described, and they are its load's progress. Online on the link it was found on,
// with its one load.
TEST(AnsweringDeviceSimTest, ADeviceHoldingObjectsItsDescriptionLacksLoadsOnItsLink)
{
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    devices.push_back(std::make_unique<FamilyOnSim>(kNvP12, testsupport::LoopbackAddress(23, 10)));
    FamilyOnSim& on = *devices.front();
    for (std::uint16_t sid = 0; sid < 120; ++sid)
        on.device->Store().Put(sim::SimObject::Ints(19, sid, {sid}));
    on.device->Faults().answerPaceMs = int(Quarter(std::chrono::milliseconds(100)).count());
    on.handler->Connection().SetLinkTiming(QuarterTiming());
    ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    // Its whole load: the store's values one each 25 ms, and the connect's requests before them.
    const auto load = std::chrono::milliseconds((on.device->Store().Size() + 30) * 25);
    const auto start = Clock::now();
    while (!on.Online() && Clock::now() - start < load + std::chrono::seconds(10))
        Tick(devices);
    ASSERT_TRUE(on.Online()) << "not online " << std::chrono::duration<double>(Clock::now() - start).count()
                             << " s in, " << on.device->Connections() << " links";
    std::printf("online after %.2f s, its load %.2f s of packets\n",
                std::chrono::duration<double>(Clock::now() - start).count(),
                std::chrono::duration<double>(load).count());
    EXPECT_EQ(on.device->Connections(), 1);
    EXPECT_EQ(LoadsAsked(*on.device), 1);
}

// NV-P12s answering one packet each 2.5 or 3 s from the moment they are connected, as devices
// found by a scan, holding their identity objects: each gets through the serial question of its
// connect, asked again while unanswered, and the load command's acknowledge, and its load begins
// with the values of its identity objects, which its description does not name (some 15 s of
// them). Each keeps the link it was found on, asked for its load once, for the first two minutes
// of that load; then it speeds up to 5 ms a packet and is online on that link within 16 s of the
// program's own live cycle, counted in its ticks (some 480 values and the live reads).
TEST(AnsweringDeviceSimTest, AVerySlowDeviceKeepsItsLinkThroughItsLoadAndComesOnline)
{
    const std::chrono::milliseconds paces[] = {std::chrono::milliseconds(2500), std::chrono::milliseconds(3000)};
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 20;
    for (const auto pace : paces) {
        devices.push_back(std::make_unique<FamilyOnSim>(kNvP12, testsupport::LoopbackAddress(23, host++)));
        FamilyOnSim& on = *devices.back();
        const std::uint32_t address = platform::ParseIpv4(on.device->Address()).value_or(0);
        sim::PutProbeIdentity(on.device->Store(),
                              sim::DefaultProbeIdentity(host, address, on.list->name, 1, {on.list->name, "2.0.0"}));
        on.device->Faults().answerPaceMs = int(Quarter(pace).count());
        on.handler->Connection().SetLinkTiming(QuarterTiming());
        ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    }
    const auto start = Clock::now();
    std::vector<std::optional<Clock::time_point>> loadAsked(devices.size());
    const auto kept = Quarter(std::chrono::minutes(2));
    const auto allKept = [&] {
        return std::all_of(loadAsked.begin(), loadAsked.end(),
                           [&](const auto& at) { return at && Clock::now() - *at >= kept; });
    };
    while (!allKept() && Clock::now() - start < Quarter(std::chrono::minutes(3))) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (!loadAsked[i] && LoadsAsked(*devices[i]->device) > 0)
                loadAsked[i] = Clock::now();
            ASSERT_TRUE(devices[i]->handler->IsConnected())
                << paces[i].count() << " ms a packet: lost "
                << (loadAsked[i] ? std::chrono::duration<double>(Clock::now() - *loadAsked[i]).count() : 0.0)
                << " s into its load";
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(paces[i].count());
        ASSERT_TRUE(loadAsked[i]) << "no load asked";
        EXPECT_EQ(devices[i]->handler->GetLife().state, LifeState::Loading);
        EXPECT_EQ(devices[i]->device->Connections(), 1);
        EXPECT_EQ(LoadsAsked(*devices[i]->device), 1);
        devices[i]->device->ClearReceived(); // what follows is counted from here, in a record of its own
        devices[i]->device->Faults().answerPaceMs = int(Quarter(std::chrono::milliseconds(5)).count());
    }
    const auto fast = Clock::now();
    std::vector<std::optional<Clock::duration>> onlineAfter(devices.size());
    std::vector<int> ticksToOnline(devices.size());
    const int boundTicks = int(Quarter(std::chrono::seconds(16)).count() / kTickMs);
    const auto allOnline = [&] {
        return std::all_of(onlineAfter.begin(), onlineAfter.end(), [](const auto& after) { return after.has_value(); });
    };
    // Some 600 answers owed: a wait for the event, long enough for a starved machine.
    while (!allOnline() && Clock::now() - fast < Quarter(std::chrono::seconds(600))) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (onlineAfter[i])
                continue;
            ++ticksToOnline[i];
            if (devices[i]->Online())
                onlineAfter[i] = Clock::now() - fast;
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(paces[i].count());
        ASSERT_TRUE(onlineAfter[i]) << "not online: life " << int(devices[i]->handler->GetLife().state) << ", "
                                    << (devices[i]->handler->IsConnected() ? "linked" : "not linked") << ", "
                                    << devices[i]->device->Connections() << " links, "
                                    << LoadsAsked(*devices[i]->device) << " loads, "
                                    << devices[i]->device->AnswersWaiting() << " answers waiting";
        std::printf("%lld ms a packet for two minutes of its load, then 5 ms: online %.2f s, %d ticks after it sped "
                    "up (a quarter of the program's time)\n",
                    static_cast<long long>(paces[i].count()), std::chrono::duration<double>(*onlineAfter[i]).count(),
                    ticksToOnline[i]);
        EXPECT_LE(ticksToOnline[i], boundTicks);
        EXPECT_EQ(devices[i]->device->Connections(), 1);
        EXPECT_EQ(LoadsAsked(*devices[i]->device), 0) << "loaded again";
    }
}

// An NV-P12 answering one packet each second, its page shown. While it loads, the live cycle sends
// at most one batch, which waits behind the load. Once it is online (it sped up to finish the load
// and worked off what was queued) and answers one packet each 2.5 s, the reads of its readings
// take it longer than the bound: whenever the readings its page shows are older than the bound, the
// page says so, whatever read is on its way; the device itself stays online on its link, asked for
// its load once.
TEST(AnsweringDeviceSimTest, ADeviceSlowerThanItIsAskedShowsItsReadingsAsOld)
{
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    devices.push_back(Connected(kNvP12, testsupport::LoopbackAddress(23, 30)));
    FamilyOnSim& on = *devices.front();
    const int second = int(Quarter(std::chrono::seconds(1)).count());
    on.device->Faults().answerPaceMs = second;
    const auto start = Clock::now();
    while (LoadsAsked(*on.device) == 0 && Clock::now() - start < Quarter(std::chrono::seconds(40)))
        Tick(devices);
    ASSERT_EQ(LoadsAsked(*on.device), 1);
    on.device->ClearReceived();
    const auto loadAsked = Clock::now();
    while (Clock::now() - loadAsked < Quarter(std::chrono::seconds(30)))
        Tick(devices);
    EXPECT_LE(LiveBatchesReceived(*on.device), 1) << "batches behind the load";
    EXPECT_EQ(on.handler->GetLife().state, LifeState::Loading);

    on.device->Faults().answerPaceMs = 1;
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online() && on.device->AnswersWaiting() == 0; }, 120000))
        << "not online";
    on.device->Faults().answerPaceMs = int(Quarter(std::chrono::milliseconds(2500)).count());
    const auto slowAgain = Clock::now();
    const std::int64_t bound = on.handler->Connection().AnswerLimitMs();
    int oldShown = 0;
    while (Clock::now() - slowAgain < Quarter(std::chrono::seconds(60))) {
        Tick(devices);
        ASSERT_TRUE(on.Online()) << "dropped "
                                 << std::chrono::duration<double>(Clock::now() - slowAgain).count() << " s in";
        const device::ReadingsAge readings = on.handler->CheckReadings();
        if (readings.ageMs && *readings.ageMs > bound + kTickMs) {
            ++oldShown;
            EXPECT_EQ(ShownNow(*on.handler).note, device::PageNote::WaitingForReadings)
                << "readings " << *readings.ageMs << " ms old, no note";
        }
    }
    EXPECT_GT(oldShown, 0) << "the readings never went older than the bound";
    EXPECT_EQ(on.device->Connections(), 1);
    EXPECT_EQ(LoadsAsked(*on.device), 0) << "another load asked";
}

// An NV-P12 with its page shown and an NV-P24S with its page not shown, online, then answering one
// packet each 1.5 s: a round of their reads takes longer than the bound, and their readings grow
// older than it. The tile is refreshed
// then by itself, and what the pages derive at that refresh shows the readings as old (the note,
// faded), the device online on its one link: nobody has to turn to its page first.
TEST(AnsweringDeviceSimTest, ReadingsGrowingOlderThanTheBoundAreShownAsOldWithoutTurningToThePage)
{
    struct Case {
        int type;
        bool watched;
    };
    const Case cases[] = {{kNvP12, true}, {kNvP24s, false}};
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    std::vector<fakes::FakeTile*> tiles;
    int host = 50;
    for (const Case& c : cases) {
        devices.push_back(std::make_unique<FamilyOnSim>(c.type, testsupport::LoopbackAddress(23, host++)));
        FamilyOnSim& on = *devices.back();
        on.handler->AddControl("tile");
        tiles.push_back(on.app.lastTile);
        on.settings.watched = c.watched;
        on.handler->Connection().SetLinkTiming(QuarterTiming());
        ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    }
    const auto allOnline = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) { return on->Online(); });
    };
    // What each page shows, derived at each refresh of its tile as the window derives it.
    std::vector<device::LifeShown> shown(devices.size());
    std::vector<int> refreshesSeen(devices.size(), -1);
    const auto tickAndLook = [&] {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (tiles[i]->refreshes != refreshesSeen[i]) {
                refreshesSeen[i] = tiles[i]->refreshes;
                shown[i] = ShownNow(*devices[i]->handler);
            }
    };
    const auto allShown = [&](device::PageNote note) {
        return std::all_of(shown.begin(), shown.end(), [note](const auto& page) { return page.note == note; });
    };
    // Online, with their first readings shown as new.
    const auto connecting = Clock::now();
    while (!(allOnline() && allShown(device::PageNote::None))
           && Clock::now() - connecting < Quarter(std::chrono::seconds(60)))
        tickAndLook();
    ASSERT_TRUE(allOnline() && allShown(device::PageNote::None));
    for (auto& on : devices)
        on->device->Faults().answerPaceMs = int(Quarter(std::chrono::milliseconds(1500)).count());
    const auto slowed = Clock::now();
    while (!allShown(device::PageNote::WaitingForReadings) && Clock::now() - slowed < Quarter(std::chrono::seconds(60))) {
        tickAndLook();
        for (auto& on : devices)
            ASSERT_TRUE(on->handler->IsConnected()) << on->list->name << " lost";
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(devices[i]->list->name);
        FamilyOnSim& on = *devices[i];
        EXPECT_EQ(shown[i].note, device::PageNote::WaitingForReadings) << "the pages show the readings as new";
        EXPECT_TRUE(shown[i].faded);
        const device::ReadingsAge readings = on.handler->CheckReadings();
        ASSERT_TRUE(readings.ageMs);
        EXPECT_GT(*readings.ageMs, Quarter(std::chrono::seconds(8)).count());
        EXPECT_EQ(on.handler->GetLife().state, LifeState::Online);
        EXPECT_EQ(on.device->Connections(), 1);
    }
}

// An NV-P12 with its page shown and an NV-P24S with its page not shown, online, then answering
// every request with an error: no error renews their readings, which only age from then on, and
// once their live reads have brought nothing but errors for the bound each is shown as a device
// that answers its load with errors: not online, its note saying so, on the link it was on, and
// not loaded again.
TEST(AnsweringDeviceSimTest, AnOnlineDeviceAnsweringOnlyErrorsIsShownRefusedWithItsReadingsAgeing)
{
    const bool watched[] = {true, false};
    const int types[] = {kNvP12, kNvP24s};
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    for (std::size_t i = 0; i < 2; ++i)
        devices.push_back(Connected(types[i], testsupport::LoopbackAddress(23, int(60 + i)), watched[i]));
    const auto allOnline = [&] {
        return std::all_of(devices.begin(), devices.end(), [](const auto& on) { return on->Online(); });
    };
    const auto connecting = Clock::now();
    const auto allRead = [&] {
        return std::all_of(devices.begin(), devices.end(),
                           [](const auto& on) { return on->handler->CheckReadings().ageMs.has_value(); });
    };
    while (!(allOnline() && allRead()) && Clock::now() - connecting < Quarter(std::chrono::seconds(60)))
        Tick(devices);
    ASSERT_TRUE(allOnline() && allRead());
    for (auto& on : devices) {
        on->device->ClearReceived();
        on->device->Faults().errorAnswers = true;
    }
    const std::int64_t bound = devices.front()->handler->Connection().AnswerLimitMs();
    const auto refused = [](const FamilyOnSim& on) { return on.handler->GetLife().state == LifeState::Refused; };
    const auto allRefused = [&] {
        return std::all_of(devices.begin(), devices.end(), [&](const auto& on) { return refused(*on); });
    };
    // Once older than the bound, the readings only grow older: an error renews nothing.
    std::vector<std::int64_t> oldest(devices.size(), 0);
    const auto errors = Clock::now();
    while (!allRefused() && Clock::now() - errors < Quarter(std::chrono::seconds(60))) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            ASSERT_TRUE(devices[i]->handler->IsConnected()) << devices[i]->list->name << " lost";
            const std::optional<std::int64_t> age = devices[i]->handler->CheckReadings().ageMs;
            ASSERT_TRUE(age);
            EXPECT_FALSE(oldest[i] > bound && *age < oldest[i])
                << devices[i]->list->name << ": readings " << oldest[i] << " ms old renewed to " << *age << " ms";
            oldest[i] = std::max(oldest[i], *age);
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        FamilyOnSim& on = *devices[i];
        SCOPED_TRACE(on.list->name);
        ASSERT_TRUE(refused(on)) << "still " << int(on.handler->GetLife().state) << ", readings " << oldest[i]
                                 << " ms old";
        EXPECT_FALSE(on.Online());
        EXPECT_GE(oldest[i], Quarter(std::chrono::seconds(8)).count());
        const device::LifeShown page = ShownNow(*on.handler);
        EXPECT_EQ(page.note, device::PageNote::Refused);
        EXPECT_EQ(page.lamp, device::Lamp::Yellow);
        EXPECT_EQ(on.device->Connections(), 1);
        EXPECT_EQ(LoadsAsked(*on.device), 0);
    }
}

// NV-P12s whose answers fall 0.5 s further behind each second from a moment on, pages shown and
// not: their readings grow older than the bound, and the page says it waits for them whenever they
// are; they are lost only once nothing came back for the bound (the live cycle reads an object
// again only once its last read is answered, so the answers come in rounds ever further apart),
// not before.
TEST(AnsweringDeviceSimTest, ADeviceWhoseAnswersFallEverFurtherBehindShowsOldReadingsUntilNothingComesForTheBound)
{
    const bool watched[] = {true, false};
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 40;
    for (const bool page : watched) {
        devices.push_back(Connected(kNvP12, testsupport::LoopbackAddress(23, host++), page));
        FamilyOnSim& on = *devices.back();
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 10000));
    }
    for (auto& on : devices) {
        on->device->ClearAnswerWaits();
        on->device->Faults().lagGrowthMsPerSecond = 500;
    }
    const std::int64_t bound = devices.front()->handler->Connection().AnswerLimitMs();
    std::vector<int> oldTicks(devices.size());
    std::vector<int> oldWithoutNote(devices.size());
    std::vector<int> gapAtLoss(devices.size(), -1);
    const auto allLost = [&] {
        return std::all_of(gapAtLoss.begin(), gapAtLoss.end(), [](int gap) { return gap >= 0; });
    };
    const auto start = Clock::now();
    while (!allLost() && Clock::now() - start < Quarter(std::chrono::seconds(160))) {
        Tick(devices);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            FamilyOnSim& on = *devices[i];
            if (gapAtLoss[i] >= 0)
                continue;
            if (!on.handler->IsConnected()) {
                gapAtLoss[i] = on.device->LongestAnswerGapMs();
                continue;
            }
            const device::ReadingsAge readings = on.handler->CheckReadings();
            if (readings.ageMs && *readings.ageMs > readings.boundMs + kTickMs) {
                ++oldTicks[i];
                oldWithoutNote[i] += ShownNow(*on.handler).note != device::PageNote::WaitingForReadings;
            }
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(watched[i] ? "page shown" : "page hidden");
        EXPECT_GT(oldTicks[i], 0) << "its readings never older than the bound";
        EXPECT_EQ(oldWithoutNote[i], 0) << "of " << oldTicks[i] << " ticks with old readings";
        ASSERT_GE(gapAtLoss[i], 0) << "not lost";
        // The device's own record of its answers: a gap of the bound, less what a busy machine may
        // add to the program's view of it.
        EXPECT_GE(gapAtLoss[i], 3 * bound / 4) << "lost while its answers came";
        std::printf("%s: lost, the longest the device sent no answer %d ms, the bound %lld ms\n",
                    watched[i] ? "page shown" : "page hidden", gapAtLoss[i], static_cast<long long>(bound));
    }
}

} // namespace answering_device_sim

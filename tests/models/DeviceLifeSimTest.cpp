// A device's life through its handler and a simulated device of its family: what its tile lamp
// and its page's note would show (device::ShowLife over the handler's life). A device that takes
// every reconnect link and answers nothing is never shown connected or loading; one that answers
// every request with an error, or its load command only, is not shown online, and its page says
// why; a Reload leaves the readings as the device last sent them, shown waiting behind the load;
// readings nobody watches stay within the bound, and older ones are noted on the page.

#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "model/ObjectT.h"
#include "models/LivePoller.h"
#include "sim/DeviceModel.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace device_life_sim {

using namespace modeltests;

namespace {

using Clock = std::chrono::steady_clock;
using device::Lamp;
using device::LifeState;
using device::PageNote;

constexpr int kNvZ6s = 102;

// What the device's tile and page show now. GUI thread (the test's).
device::LifeShown Shown(models::ModelHandler& handler)
{
    const device::LifeSnapshot life = handler.GetLife();
    const device::ReadingsAge readings =
        life.state == LifeState::Online ? handler.CheckReadings() : device::ReadingsAge{};
    return device::ShowLife(life.state, readings);
}

// The lamp and whether the page says it loads, from any thread (readings aside).
device::LifeShown LampAndLoading(const models::ModelHandler& handler)
{
    return device::ShowLife(handler.GetLife().state, device::ReadingsAge{0, 1});
}

// One tick of the live cycle at the program's period.
void Tick(FamilyOnSim& on)
{
    const auto next = Clock::now() + std::chrono::milliseconds(100);
    on.handler->PopulateLiveData();
    on.app.gui.RunDue();
    while (Clock::now() < next)
        on.app.gui.RunUntil([] { return false; }, 5);
}

// The live cycle runs until done holds or limit passed.
bool TickUntil(FamilyOnSim& on, const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        Tick(on);
    }
    return true;
}

// The live cycle runs until done holds, at most `ticks` times: the program's own clock, which a
// starved machine slows down with the program.
bool TicksUntil(FamilyOnSim& on, const std::function<bool()>& done, int ticks)
{
    for (int tick = 0; !done(); ++tick) {
        if (tick == ticks)
            return false;
        Tick(on);
    }
    return true;
}

} // namespace

// An NV-Z6S hangs with its link up and is lost; the program then reconnects it again and again,
// and the device takes each link and answers nothing on it. Connected, in the lamp's sense, is a
// device that has answered on its link: the lamp stays red and the page never says that the
// device loads, through two such links. Once the device answers again it is online.
TEST(DeviceLifeSimTest, ADeviceThatTakesItsReconnectLinksButAnswersNothingIsNeverShownConnectedOrLoading)
{
    FamilyOnSim on(kNvZ6s, testsupport::LoopbackAddress(60, 1));
    const iocp::LinkTiming timing = HangTestTiming();
    on.handler->Connection().SetLinkTiming(timing);
    ASSERT_TRUE(on.ConnectAndLoad());
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return Shown(*on.handler).lamp == Lamp::Green; }, 5000));

    on.device->Faults().silent = true;
    const auto bound = AnswerBound(timing);
    ASSERT_TRUE(TickUntil(on, [&] { return LampAndLoading(*on.handler).lamp == Lamp::Red; }, 3 * bound));
    const int links = on.device->Connections();
    const FirstMoments shownConnected({[&] {
        const device::LifeShown shown = LampAndLoading(*on.handler);
        return shown.lamp != Lamp::Red || shown.note != PageNote::None;
    }});
    // Two more links taken and dropped: each reconnect waits its gap, and each link the bound.
    const auto twoLinksDropped = [&] { return on.device->Connections() >= links + 2 && !on.handler->IsConnected(); };
    ASSERT_TRUE(TickUntil(on, twoLinksDropped, std::chrono::seconds(20) + 4 * bound))
        << on.device->Connections() - links << " links taken";
    EXPECT_FALSE(shownConnected.When(0)) << "shown connected or loading before the device answered";
    EXPECT_EQ(on.handler->GetStatus() & device::StatusOnline, 0u);

    on.device->Faults().silent = false;
    EXPECT_TRUE(TickUntil(on, [&] { return Shown(*on.handler).lamp == Lamp::Green && on.Online(); },
                          std::chrono::seconds(10) + 2 * bound));
}

// An NV-P12 that answers every request with an error, its load command and end marker included,
// at once: a load nothing of which was taken is no load. The device is never shown online, its
// page's online lamp stays off, and the page says that the device answered its load with errors
// only. It stays so under the live cycle, and once it answers again a Reload brings it online.
TEST(DeviceLifeSimTest, ADeviceThatAnswersEveryRequestWithAnErrorIsShownNotOnlineAndSaysWhy)
{
    FamilyOnSim on(kNvP12, testsupport::LoopbackAddress(60, 2));
    on.device->Faults().errorAnswers = true;
    const FirstMoments online({[&] {
        return (on.handler->GetStatus() & device::StatusOnline) != 0 || on.handler->GetLife().state == LifeState::Online;
    }});
    ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.handler->GetLife().state == LifeState::Refused; }, 5000))
        << "state " << int(on.handler->GetLife().state);
    for (int tick = 0; tick < 2 * models::LivePoller::kShortPeriod; ++tick)
        Tick(on);
    ASSERT_EQ(on.handler->Wait(3000), 1) << "the device answered all it was asked";
    on.app.gui.RunDue();
    EXPECT_FALSE(online.When(0)) << "shown online";
    EXPECT_EQ(on.handler->GetLife().state, LifeState::Refused);
    EXPECT_EQ(on.Value(60001, 43), 0) << "the page's online lamp is off";
    const device::LifeShown shown = Shown(*on.handler);
    EXPECT_EQ(shown.lamp, Lamp::Yellow) << "connected: it answers";
    EXPECT_EQ(shown.note, PageNote::Refused);

    on.device->Faults().errorAnswers = false;
    on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    EXPECT_TRUE(TickUntil(on, [&] { return on.Online() && Shown(*on.handler).lamp == Lamp::Green; },
                          std::chrono::seconds(5)));
}

// An NV-P12 whose first output is over its limiter, the meter held at the level and the limit
// lamp lit, is reloaded while it sends its values slowly. The readings stay as the device last
// sent them all through the load (the meter never falls to its rest, the lamp never goes out),
// shown faded under the note that the device's values are loading, and the device is online
// again once they are in.
TEST(DeviceLifeSimTest, AReloadKeepsTheReadingsAndShowsThemWaitingBehindTheLoad)
{
    FamilyOnSim on(kNvP12, testsupport::LoopbackAddress(60, 3));
    ASSERT_TRUE(on.ConnectAndLoad());
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 5000));
    ASSERT_TRUE(on.simulator.Model(0)->HoldProgrammeWhereLimiting());
    ASSERT_TRUE(on.TakeLiveValues());
    const int rest = dynamic_cast<const model::ObjectT<int>&>(*on.list->FindObject(model::Obj(61004, 100).Key())).def;
    const int meter = on.Value(61004, 100);
    ASSERT_NE(meter, rest) << "the first output's meter moves";
    ASSERT_EQ(on.Value(61004, 300), 1) << "the first output's limit lamp is lit";

    on.device->Faults().answerPaceMs = 3;
    const FirstMoments blanked({[&] { return on.Value(61004, 100) == rest || on.Value(61004, 300) != 1; }});
    on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    const device::LifeShown loading = Shown(*on.handler);
    EXPECT_EQ(loading.note, PageNote::Loading);
    EXPECT_TRUE(loading.faded) << "the readings are shown waiting behind the load";
    EXPECT_EQ(loading.lamp, Lamp::Yellow);
    ASSERT_TRUE(TickUntil(on, [&] { return on.Online(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(blanked.When(0)) << "the readings went to their rest during the Reload";
    EXPECT_EQ(on.Value(61004, 100), meter);
    EXPECT_EQ(on.Value(61004, 300), 1);
}

// NV-P12s that answer everything but their load command, which they answer with an error (and
// send no values): after a Reload, and after a Disconnect and a Reconnect, each with its page shown
// and not shown. What the live cycle, the reconnect's questions and the end marker answer meanwhile
// is not the load's: each ends Refused, shown so on its page with its online lamp off, and stays
// so under the live cycle; once it takes its load command again a Reload brings it online.
TEST(DeviceLifeSimTest, ADeviceThatRefusesItsLoadCommandEndsRefusedWhateverItsPageAndHowTheLoadCame)
{
    struct Row {
        const char* name;
        bool watched;
        bool reconnect;
    };
    const Row rows[] = {
        {"Reload, page shown", true, false},
        {"Reload, page not shown", false, false},
        {"Reconnect, page shown", true, true},
        {"Reconnect, page not shown", false, true},
    };
    int host = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FamilyOnSim on(kNvP12, testsupport::LoopbackAddress(60, host++));
        on.settings.watched = row.watched;
        ASSERT_TRUE(on.ConnectAndLoad());
        ASSERT_TRUE(TickUntil(on, [&] { return on.Online(); }, std::chrono::seconds(5)));

        on.device->Faults().refuseLoadAll = true;
        if (row.reconnect) {
            on.handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
            ASSERT_TRUE(on.app.gui.RunUntil(
                [&] { return on.handler->GetConState() == comm::ComIdle || on.handler->GetConState() == comm::ComLost; },
                5000));
            on.handler->ChangeDeviceState(device::CDS_RECONNECT, 0);
        } else {
            on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        }
        const auto ended = [&] {
            const LifeState state = on.handler->GetLife().state;
            return state == LifeState::Refused || state == LifeState::Online;
        };
        ASSERT_TRUE(TickUntil(on, ended, std::chrono::seconds(5)));
        for (int tick = 0; tick < 2 * models::LivePoller::kShortPeriod; ++tick)
            Tick(on);
        EXPECT_EQ(on.handler->GetLife().state, LifeState::Refused);
        EXPECT_EQ(on.handler->GetStatus() & device::StatusOnline, 0u);
        EXPECT_EQ(on.Value(60001, 43), 0) << "the page's online lamp is off";
        EXPECT_EQ(Shown(*on.handler).note, PageNote::Refused);
        EXPECT_EQ(LoadsAsked(*on.device), 2) << "the first connect's and this one";

        on.device->Faults().refuseLoadAll = false;
        on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        EXPECT_TRUE(TickUntil(on, [&] { return on.Online(); }, std::chrono::seconds(5)));
    }
}

// A healthy NV-P12 whose page nobody looks at: its live blocks are read seldom, but again before
// its readings are as old as the link's bound, so a page turned to at any moment shows no note and
// nothing faded. The readings' age is counted in the time the program could run: a machine that
// stops the process holds up the answer to a read the program sent in time, and readings older
// than the bound are then rightly noted. While the library updater holds the cycle's reads, the
// readings grow older than the bound: the page says it waits for them, until the reads go out
// again (two seconds of the program's live cycle, 20 ticks) and they are in.
TEST(DeviceLifeSimTest, ReadingsOfAPageNobodyWatchesStayWithinTheBoundAndOldOnesAreNoted)
{
    FamilyOnSim on(kNvP12, testsupport::LoopbackAddress(60, 4));
    const iocp::LinkTiming timing = HangTestTiming();
    on.handler->Connection().SetLinkTiming(timing);
    ASSERT_TRUE(on.ConnectAndLoad());
    ASSERT_TRUE(TickUntil(on, [&] { return on.Online() && Shown(*on.handler).note == PageNote::None; },
                          std::chrono::seconds(5)));
    const auto readingsOlderThanTheBound = [&] {
        const device::ReadingsAge readings = on.handler->CheckReadings();
        return readings.ageMs && *readings.ageMs > readings.boundMs;
    };

    // Nobody looks for three bounds; the user may turn to the page at any tick.
    on.settings.watched = false;
    const StallMeter stalls;
    bool noted = false;
    bool old = false;
    (void)TickUntil(
        on,
        [&] {
            // What the page shows first, then the readings: new ones now were new when it was shown.
            const device::LifeShown shown = Shown(*on.handler);
            const device::ReadingsAge readings = on.handler->CheckReadings();
            if (!readings.ageMs)
                return false;
            const auto now = Clock::now();
            const auto age = std::chrono::milliseconds(*readings.ageMs);
            const auto ranFor = age - std::chrono::duration_cast<std::chrono::milliseconds>(
                                          stalls.StalledBetween(now - age, now));
            noted = noted || (*readings.ageMs <= readings.boundMs && (shown.note != PageNote::None || shown.faded));
            old = old || ranFor.count() > readings.boundMs;
            return false;
        },
        3 * AnswerBound(timing));
    EXPECT_FALSE(old) << "readings older than the bound in the time the program could run";
    EXPECT_FALSE(noted) << "a note on new readings while nobody looked";

    // The library updater holds the reads.
    on.settings.watched = true;
    on.settings.updating = true;
    ASSERT_TRUE(TickUntil(on, readingsOlderThanTheBound, 3 * AnswerBound(timing)));
    const device::LifeShown waiting = Shown(*on.handler);
    EXPECT_EQ(waiting.note, PageNote::WaitingForReadings);
    EXPECT_TRUE(waiting.faded);
    EXPECT_EQ(waiting.lamp, Lamp::Green) << "the device itself is online";
    on.settings.updating = false;
    EXPECT_TRUE(TicksUntil(on, [&] { return Shown(*on.handler).note == PageNote::None; }, 20));
}

} // namespace device_life_sim

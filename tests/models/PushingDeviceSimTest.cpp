// Devices that push what the program reads, through the handler and a simulated device of the
// product's family: the live cycle reads what it reads whatever a device pushes, one read of an
// object at a time; a device whose pushes start and stop keeps its link and its hang is found; a
// load the device acknowledges after its values, or pushes into from its start, ends as any load.
// At a quarter of the program's time (a keep-alive each 250 ms, a bound of 2 s, a live-data tick
// each 25 ms, periods a quarter of those named) unless a test says otherwise.
#include "ModelSimSupport.h"
#include "QuarterLink.h"
#include "models/LivePoller.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace modeltests;

// Named, so that nothing here meets the helpers of the other tests built with it in one unit.
namespace pushingdevice {

using namespace quarterlink;

constexpr int kNvP24s = 104;
constexpr int kNvP12 = 110;
constexpr int kWux2448 = 115;
constexpr int kSubnet = 91;

std::string Address(int host) { return testsupport::LoopbackAddress(kSubnet, host); }

} // namespace pushingdevice

namespace pd = pushingdevice;

// Online devices, pages shown, whose pushes start and stop: every live block (48, 100) to
// (48, 104), one each 100 ms in turn, or their status word (48, 102) each 500 ms, for 10 s; or the
// status word once. While they push and after, the live cycle reads each live block at nearly
// every tick (the device answers at once), pushed or not, sends no frame without a request and
// keeps the link; and once a device then hangs, it is
// red within the bound, the first unanswered read's tick and a keep-alive interval (2.375 s, 95
// ticks of the live cycle).
TEST(PushingDeviceSimTest, PushesThatStartAndStopChangeNothingThatIsReadAndAHangIsFound)
{
    struct Row {
        const char* name;
        int type;
        std::uint16_t sid; // the first block pushed
        int objects;       // blocks pushed in turn
        int periodMs;
        int pushes; // -1: for 10 s
    };
    const Row rows[] = {
        {"NV-P12 pushing every live block for 10 s", pd::kNvP12, 100, 5, 100, -1},
        {"WUX2448 pushing every live block for 10 s", pd::kWux2448, 100, 5, 100, -1},
        {"NV-P24S pushing its status word for 10 s", pd::kNvP24s, 102, 1, 500, -1},
        {"NV-P12 pushing its status word once", pd::kNvP12, 102, 1, 500, 1},
    };
    std::vector<std::unique_ptr<FamilyOnSim>> devices;
    int host = 1;
    for (const Row& row : rows)
        devices.push_back(pd::OnlineDevice(row.type, pd::Address(host++), true));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sim::DeviceFaults& faults = devices[i]->device->Faults();
        faults.pushId = 48;
        faults.pushSid = rows[i].sid;
        faults.pushObjects = rows[i].objects;
        faults.pushesLeft = rows[i].pushes;
        faults.pushForMs = pd::QuarterMs(10000);
        faults.pushPeriodMs = pd::QuarterMs(rows[i].periodMs);
        devices[i]->device->ClearReceived();
    }
    // The pushes and as long again after them.
    const int ticks = 2 * pd::QuarterMs(10000) / pd::kTickMs;
    for (int tick = 0; tick < ticks; ++tick) {
        TickEach(devices, pd::kTickMs);
        for (std::size_t i = 0; i < devices.size(); ++i)
            ASSERT_TRUE(devices[i]->Online()) << rows[i].name << ", " << tick << " ticks into the pushes";
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const sim::SimDevice& device = *devices[i]->device;
        EXPECT_GT(device.UnaskedValues(), 0);
        // A read at nearly every tick: one may wait a tick for a push taken for its answer.
        for (const model::Obj block : models::LivePoller::LiveBlocks(devices[i]->handler->GetFamily()))
            EXPECT_GE(RequestsReceived(device, iocp::AspKindRead, block.id, block.sid), 3 * ticks / 4)
                << "(48, " << block.sid << ") read at " << ticks << " ticks";
        for (const auto& frame : device.ReceivedFrames())
            EXPECT_FALSE(frame.empty()) << "a frame without a request";
        EXPECT_EQ(device.Connections(), 1);
    }

    std::vector<int> ticksToRed(devices.size(), -1);
    for (auto& on : devices)
        on->device->Faults().silent = true;
    for (int tick = 0; tick < 200; ++tick) {
        TickEach(devices, pd::kTickMs);
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (ticksToRed[i] < 0 && ShownNow(*devices[i]->handler).lamp == device::Lamp::Red)
                ticksToRed[i] = tick + 1;
        if (std::none_of(ticksToRed.begin(), ticksToRed.end(), [](int t) { return t < 0; }))
            break;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        EXPECT_GE(ticksToRed[i], 0) << rows[i].name << ": its hang not found";
        EXPECT_LE(ticksToRed[i], 95) << rows[i].name;
    }
}

// Devices that acknowledge their load command after the values it makes them send, or push their
// status word (48, 102) each 500 ms from the moment the load command reaches them, sending a value
// each 2 ms, at the program's own timing, pages shown: each load ends as one acknowledged first,
// with its one load on its one link, and the live cycle reads the live blocks after it.
TEST(PushingDeviceSimTest, ALoadAcknowledgedAfterItsValuesOrPushedIntoEndsAsAnyLoad)
{
    struct Row {
        const char* name;
        int type;
        bool ackLast;
        bool pushes;
    };
    const Row rows[] = {
        {"NV-P24S acknowledging its load after its values", pd::kNvP24s, true, false},
        {"NV-P12 acknowledging its load after its values", pd::kNvP12, true, false},
        {"NV-P12 pushing from the start of its load", pd::kNvP12, false, true},
        {"NV-P24S acknowledging last, pushing from the start of its load", pd::kNvP24s, true, true},
    };
    int host = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto on = std::make_unique<FamilyOnSim>(row.type, pd::Address(host++));
        sim::DeviceFaults& faults = on->device->Faults();
        faults.ackLoadAfterValues = row.ackLast;
        faults.answerPaceMs = 2;
        if (row.pushes) {
            faults.pushId = 48;
            faults.pushSid = 102;
            faults.pushBeginsWith = sim::PushWithLoad;
            faults.pushPeriodMs = 500;
        }
        ASSERT_TRUE(on->ConnectAndLoad());
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return on->Online(); }, std::chrono::seconds(10)));
        EXPECT_EQ(on->device->UnaskedValues() > 0, row.pushes);
        faults.answerPaceMs = 0;
        on->device->ClearReceived();
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return RequestsReceived(*on->device, iocp::AspKindRead, 48, 100) >= 5; },
                                  std::chrono::seconds(5)))
            << "(48, 100) read " << RequestsReceived(*on->device, iocp::AspKindRead, 48, 100) << " times";
        EXPECT_TRUE(on->Online());
        EXPECT_EQ(LoadsAsked(*on->device), 0) << "loaded again";
        EXPECT_EQ(on->device->Connections(), 1);
    }
}

// An NV-P12 answering one packet each 3.9 s (slower than a keep-alive a second, within half the
// bound) from its connect on, at the program's own timing, that pushes its serial question's
// object (1, 3) each 92 ms from 1.6 s on while the connect's read of it waits behind others: a push
// that comes while the read is the first owed is taken for its answer, and the answer itself then
// for a push; the device, which answers every request in order within half the bound of the one
// before, keeps its one link.
TEST(PushingDeviceSimTest, PushesOfAReadsObjectWhileItWaitsBehindOthersKeepTheLink)
{
    auto on = std::make_unique<FamilyOnSim>(pd::kNvP12, pd::Address(60));
    sim::DeviceFaults& faults = on->device->Faults();
    faults.answerPaceMs = 3900;
    faults.pushId = 1;
    faults.pushSid = 3;
    const auto start = pd::Clock::now();
    ASSERT_EQ(on->handler->Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
    const auto linked = [&] { return on->handler->GetConState() == comm::ComConnected; };
    ASSERT_TRUE(pd::TickUntil(*on, linked, std::chrono::seconds(5)));
    pd::TickUntil(*on, [] { return false; }, std::chrono::milliseconds(1600) - (pd::Clock::now() - start));
    faults.pushPeriodMs = 92;
    const bool lost = pd::TickUntil(*on, [&] { return !linked(); }, std::chrono::seconds(30));
    EXPECT_FALSE(lost) << "link lost " << std::chrono::duration<double>(pd::Clock::now() - start).count()
                       << " s after the connect";
    EXPECT_EQ(on->device->Connections(), 1);
}

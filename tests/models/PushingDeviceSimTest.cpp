// Devices that push what the program reads, through the handler and a simulated device of the
// product's family: what the link reads and sends while they push and once they stop, and when a
// hang is found. At a quarter of the program's time (a keep-alive each 250 ms, a bound of 2 s, a
// live-data tick each 25 ms, periods a quarter of those named) unless a test says otherwise.
#include "ModelSimSupport.h"
#include "QuarterLink.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Reads of (id, sid) the device received since its record was cleared.
int ReadsOf(const sim::SimDevice& device, int id, int sid)
{
    int reads = 0;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            reads += packet.Kind() == iocp::AspKindRead && packet.id == id && packet.sid == sid;
    return reads;
}

int EmptyFrames(const sim::SimDevice& device)
{
    int empty = 0;
    for (const auto& frame : device.ReceivedFrames())
        empty += frame.empty();
    return empty;
}

} // namespace pushingdevice

namespace pd = pushingdevice;

// Online devices, pages shown, that push every live block (48, 100) to (48, 104) each 500 ms for
// 40 s, then answer as before. While they push, the program sends no frame without a request and
// the keep-alive goes out a quarter second after the last frame; once the pushes stop, the live
// blocks the page reads are read again and no longer taken as pushed within the bound and a little,
// and a hang then is found within the bound and a little.
TEST(PushingDeviceSimTest, ADeviceThatPushedItsLiveBlocksIsAskedAgainAndItsHangFound)
{
    const auto bound = pd::QuarterBound();
    const int types[] = {pd::kNvP12, pd::kWux2448};
    int host = 1;
    for (const int type : types) {
        const auto on = pd::OnlineDevice(type, pd::Address(host++), true);
        SCOPED_TRACE(on->list->name);
        // The live blocks its page reads.
        on->device->ClearReceived();
        pd::TickUntil(*on, [] { return false; }, bound);
        std::vector<int> liveSids;
        for (int sid = 100; sid <= 104; ++sid)
            if (pd::ReadsOf(*on->device, 48, sid) > 0)
                liveSids.push_back(sid);
        ASSERT_FALSE(liveSids.empty());
        sim::DeviceFaults& faults = on->device->Faults();
        faults.pushId = 48;
        faults.pushSid = 100;
        faults.pushObjects = 5;
        faults.pushPeriodMs = pd::QuarterMs(500) / 5;
        on->device->ClearReceived();
        const bool offline = pd::TickUntil(*on, [&] { return !on->Online(); }, std::chrono::milliseconds(pd::QuarterMs(40000)));
        ASSERT_FALSE(offline) << "link state " << on->handler->GetConState();
        EXPECT_EQ(pd::EmptyFrames(*on->device), 0) << "frames without a request";
        EXPECT_LT(on->device->LongestQuietMs(), bound.count() / 2) << "no keep-alive";
        faults.pushPeriodMs = 0;
        on->device->ClearReceived();
        const auto stopped = pd::Clock::now();
        const auto allRead = [&] {
            for (const int sid : liveSids)
                if (pd::ReadsOf(*on->device, 48, sid) == 0 || on->handler->Connection().ReadOwed(48, sid))
                    return false;
            return true;
        };
        const bool readAgain = pd::TickUntil(*on, allRead, 2 * bound);
        ASSERT_TRUE(readAgain) << "the live blocks not read again";
        EXPECT_LT(pd::Clock::now() - stopped, bound + std::chrono::milliseconds(500));
        faults.silent = true;
        const auto hung = pd::Clock::now();
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return !on->Online(); }, 4 * bound)) << "its hang not found";
        EXPECT_LT(pd::Clock::now() - hung, bound + std::chrono::milliseconds(600));
    }
}

// Online devices, pages shown, that push their status word (48, 102) once, or each 500 ms for 10 s:
// the live cycle reads it again once its pushes stopped for the bound.
TEST(PushingDeviceSimTest, AnObjectPushedOnceIsReadAgainOnceItsPushesStop)
{
    struct Row {
        const char* name;
        int type;
        int pushes;
    };
    const Row rows[] = {
        {"NV-P12 pushing once", pd::kNvP12, 1},
        {"NV-P24S pushing for 10 s", pd::kNvP24s, 20},
        {"WUX2448 pushing for 10 s", pd::kWux2448, 20},
    };
    const auto bound = pd::QuarterBound();
    int host = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto on = pd::OnlineDevice(row.type, pd::Address(host++), true);
        sim::DeviceFaults& faults = on->device->Faults();
        faults.pushId = 48;
        faults.pushSid = 102;
        faults.pushesLeft = row.pushes;
        faults.pushPeriodMs = pd::QuarterMs(500);
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return faults.pushesLeft == 0; }, std::chrono::seconds(10)));
        faults.pushPeriodMs = 0;
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return !on->handler->Connection().ReadOwed(48, 102); }, 2 * bound))
            << "still taken as pushed a bound after its last push";
        on->device->ClearReceived();
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return pd::ReadsOf(*on->device, 48, 102) >= 3; }, 3 * bound))
            << "(48, 102) read " << pd::ReadsOf(*on->device, 48, 102) << " times in " << (3 * bound).count() << " ms";
        EXPECT_FALSE(on->handler->Connection().ReadOwed(48, 102)) << "its answers taken for pushes";
        EXPECT_TRUE(on->Online());
    }
}

// Devices that acknowledge their load command after the values it makes them send, at the
// program's own timing, pages shown: nothing the load brought is taken as pushed, and the live
// cycle reads the live blocks.
TEST(PushingDeviceSimTest, ALoadAcknowledgedAfterItsValuesMarksNothingPushed)
{
    const int types[] = {pd::kNvP24s, pd::kNvP12};
    int host = 40;
    for (const int type : types) {
        auto on = std::make_unique<FamilyOnSim>(type, pd::Address(host++));
        SCOPED_TRACE(on->list->name);
        on->device->Faults().ackLoadAfterValues = true;
        ASSERT_TRUE(on->ConnectAndLoad());
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return on->Online(); }, std::chrono::seconds(10)));
        EXPECT_EQ(LoadsAsked(*on->device), 1);
        on->device->ClearReceived();
        ASSERT_TRUE(pd::TickUntil(*on, [&] { return pd::ReadsOf(*on->device, 48, 100) >= 5; }, std::chrono::seconds(5)))
            << "(48, 100) read " << pd::ReadsOf(*on->device, 48, 100) << " times";
        for (int sid = 100; sid <= 104; ++sid)
            EXPECT_FALSE(on->handler->Connection().ReadOwed(48, sid)) << "(48, " << sid << ")";
        EXPECT_TRUE(on->Online());
    }
}

// An NV-P12 answering one packet each 4.65 s from its connect on, at the program's own timing, that
// pushes its serial question's object (1, 3) each 92 ms from 1.6 s on while the connect's read of it
// waits behind others: the pushes are pushes, none is taken for that read's answer before the read
// is the device's to answer, and the device, which answers every request in order within the
// bound, keeps its one link.
TEST(PushingDeviceSimTest, PushesThatBeginWhileAReadWaitsBehindOthersAreNoAnswerOfIt)
{
    auto on = std::make_unique<FamilyOnSim>(pd::kNvP12, pd::Address(60));
    sim::DeviceFaults& faults = on->device->Faults();
    faults.answerPaceMs = 4650;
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

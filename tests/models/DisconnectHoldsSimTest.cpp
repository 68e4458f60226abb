// A device the user disconnected stays disconnected, through the handler and a simulated NV-P12:
// also after it once came back by itself, within the round of attempts its loss opened, which is
// still open when the user disconnects it. The user's Reconnect of a device that is still away
// tries it as a lost device is tried, for as many rounds as the retry budget buys: back within
// them, it is linked by itself; after them no attempt comes until the next Reconnect.

#include "ConnectedModel.h"
#include "device/DeviceConstants.h"
#include "models/ReconnectPacing.h"
#include "sim/Simulator.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace modeltests;

namespace disconnect_holds {

constexpr int kNvP12 = 110;
// The live-data cycle's calls to a reconnect check (the cycle's own second).
constexpr int kTicksPerCheck = 10;
// Enough checks for the next attempt of a round to come: the longest gap and a check more.
constexpr int kGapTicks = kTicksPerCheck * (models::ReconnectPacing::kLongestGap + 1);

// Ticks of the live-data cycle, each waiting until an attempt it started has ended; stops early
// when done holds. Whether done came to hold.
bool TickUntil(ConnectedModel& on, int ticks, const std::function<bool()>& done)
{
    models::ModelHandler& handler = on.Handler();
    for (int tick = 1; tick <= ticks; ++tick) {
        handler.PopulateLiveData();
        on.RunUntil([&] { return !handler.IsReconnecting(); }, 3000);
        on.RunUntil([] { return false; }, 1);
        if (done())
            return true;
    }
    return false;
}

bool Online(models::ModelHandler& handler)
{
    return (handler.GetStatus() & device::StatusOnline) != 0;
}

// An NV-P12 at its home address, linked and loaded, whose handler runs the live cycle under the
// user's settings.
class DisconnectHoldsSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(on.ConnectAndLoad());
        handler.SetLiveDataSettings(&settings);
    }

    const std::string home = testsupport::LoopbackAddress(71, 1);
    ConnectedModel on{kNvP12, home};
    models::ModelHandler& handler = on.Handler();
    sim::SimDevice& device = on.Device();
    LiveSettings settings;
};

// An NV-P12 goes away and comes back; the cycle links it again by itself. The user then chooses
// Disconnect: its budget is 0, and no link and no request reach the device for a whole round of
// attempts and its longest gap, which the earlier loss's round would have spent on attempts
// within 5 s. The user's Reconnect then links it again.
TEST_F(DisconnectHoldsSimTest, ADeviceThatCameBackByItselfStaysDisconnectedOnceTheUserDisconnectsIt)
{
    std::string error;
    ASSERT_TRUE(on.Simulator().MoveDevice(0, testsupport::LoopbackAddress(71, 99), error)) << error;
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 5000));
    ASSERT_FALSE(TickUntil(on, 3 * kTicksPerCheck, [&] { return handler.IsConnected(); }));
    ASSERT_TRUE(on.Simulator().MoveDevice(0, home, error)) << error;
    // The cycle's attempts link it within a round; its load then takes what time it takes.
    ASSERT_TRUE(TickUntil(on, 10 * (models::ReconnectPacing::kLongestGap + 1), [&] { return handler.IsConnected(); }))
        << "linked again by itself";
    ASSERT_TRUE(on.RunUntil([&] { return Online(handler); }, 30000)) << "came back by itself";
    ASSERT_TRUE(on.Settle());

    handler.ChangeDeviceState(device::CDS_DISCONNECT, 0);
    ASSERT_TRUE(on.RunUntil([&] { return handler.GetConState() == comm::ComIdle; }, 5000));
    EXPECT_EQ(handler.RetriesLeft(), 0);
    const int links = device.Connections();
    on.ClearReceived();
    const int pacing = kTicksPerCheck * (models::ReconnectPacing::kRoundChecks + models::ReconnectPacing::kLongestGap);
    EXPECT_FALSE(TickUntil(on, pacing, [&] { return device.Connections() > links || handler.IsConnected(); }))
        << "linked again " << device.Connections() - links << " times";
    EXPECT_TRUE(on.Received().empty()) << on.Received().size() << " requests reached the device";
    EXPECT_EQ(handler.RetriesLeft(), 0);

    handler.ChangeDeviceState(device::CDS_RECONNECT, 0);
    EXPECT_TRUE(on.RunUntil([&] { return Online(handler); }, 5000));
    EXPECT_EQ(device.Connections(), links + 1);
}

// An NV-P12 the user disconnected (its budget empty) goes away; the user chooses Reconnect, which
// finds nothing at its address. Back a few seconds later, it is linked by the program's own
// attempts. Gone again and reconnected by the user, it is tried for the rounds of a whole budget,
// and then no more: back after them, it stays away until the next Reconnect.
TEST_F(DisconnectHoldsSimTest, AReconnectOfADeviceStillAwayTriesItForAWholeBudget)
{
    const std::string away = testsupport::LoopbackAddress(71, 97);
    std::string error;

    handler.ChangeDeviceState(device::CDS_DISCONNECT, 0);
    ASSERT_TRUE(on.RunUntil([&] { return handler.GetConState() == comm::ComIdle; }, 5000));
    ASSERT_EQ(handler.RetriesLeft(), 0);
    ASSERT_TRUE(on.Simulator().MoveDevice(0, away, error)) << error;
    handler.ChangeDeviceState(device::CDS_RECONNECT, 0);
    EXPECT_EQ(handler.RetriesLeft(), on.app.maxRetries);
    ASSERT_FALSE(TickUntil(on, 3 * kTicksPerCheck, [&] { return handler.IsConnected(); }));
    ASSERT_TRUE(on.Simulator().MoveDevice(0, home, error)) << error;
    ASSERT_TRUE(TickUntil(on, kGapTicks, [&] { return handler.IsConnected(); })) << "linked by itself once back";
    ASSERT_TRUE(on.RunUntil([&] { return Online(handler); }, 30000));
    ASSERT_TRUE(on.Settle());

    // Away again: the user's Reconnect buys the rounds of a whole budget, then nothing is tried.
    ASSERT_TRUE(on.Simulator().MoveDevice(0, away, error)) << error;
    ASSERT_TRUE(on.RunUntil([&] { return !handler.IsConnected(); }, 10000));
    handler.ChangeDeviceState(device::CDS_DISCONNECT, 0);
    ASSERT_TRUE(on.RunUntil([&] { return handler.GetConState() == comm::ComIdle; }, 5000));
    handler.ChangeDeviceState(device::CDS_RECONNECT, 0);
    const int rounds = on.app.maxRetries * models::ReconnectPacing::kRoundChecks * kTicksPerCheck;
    ASSERT_FALSE(TickUntil(on, rounds - kGapTicks, [&] { return handler.RetriesLeft() == 0; }))
        << "the budget ran out before its rounds were over";
    EXPECT_TRUE(TickUntil(on, 2 * kGapTicks, [&] { return handler.RetriesLeft() == 0; }));
    ASSERT_TRUE(on.Simulator().MoveDevice(0, home, error)) << error;
    const int links = device.Connections();
    EXPECT_FALSE(TickUntil(on, kTicksPerCheck * models::ReconnectPacing::kRoundChecks,
                           [&] { return device.Connections() > links || handler.IsConnected(); }))
        << "tried after the budget's rounds";

    handler.ChangeDeviceState(device::CDS_RECONNECT, 0);
    EXPECT_TRUE(on.RunUntil([&] { return Online(handler); }, 10000));
}

} // namespace disconnect_holds

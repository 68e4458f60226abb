#include "comm/UdpDiscovery.h"

#include "FakeDiscoveryHost.h"
#include "comm/UDPThreadClass.h"

#include <gtest/gtest.h>

namespace {

comm::UdpRequest request(const std::string& text, uint32_t sender = 0x0A000002, uint16_t port = 3000)
{
    comm::UdpRequest r;
    r.data = text;
    r.sender = {sender, port};
    return r;
}

class UdpDiscoveryTest : public testing::Test {
protected:
    // Whatever a test makes it send stays on the loopback interface.
    UdpDiscoveryTest() { discovery.SetLoopbackOnly(true); }

    FakeDiscoveryHost host;
    comm::UdpDiscovery discovery{host, 0};
};

TEST_F(UdpDiscoveryTest, IdentityRepliesFillThePingListWithSenderAddressAndPort)
{
    discovery.ParseUdpMessage(request("#DEVINFO_AMP_001122334455_5", 0x0A000002, 3000));
    discovery.ParseUdpMessage(request("*DEVINFO_AMP2_001122334455", 0x0A000009, 3001));
    discovery.ParseUdpMessage(request("*DEVINFO_DSP_00112233445A", 0x0A000003, 3001));
    std::vector<comm::PingListEntry> list;
    discovery.GetPingList(list, false);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ip, "10.0.0.9");
    EXPECT_EQ(list[0].name, "AMP2");
    EXPECT_EQ(list[0].port, 3000);
    EXPECT_EQ(list[0].masterNumber, 5);
    EXPECT_EQ(list[0].ttl, 15000);
    EXPECT_EQ(list[1].mac, "00112233445A");

    host.connectedIps.insert("10.0.0.9");
    discovery.GetPingList(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ip, "10.0.0.3");
}

// One datagram reaches the main window's list and the network view's reader; each reads a
// manufacturer reply by its own rule, and both take MAC texts as the devices write them.
TEST(UdpDiscoveryReaders, EachReaderReadsManufacturerRepliesByItsOwnRule)
{
    const struct {
        const char* datagram;
        int installation;
        bool inPingList;
        bool inNetworkView;
        int viewSlave; // slave number the network view reads
    } rows[] = {
        {"#DEVINF2_OTHER_0011223344AA_120_7", 7, false, true, 120},
        {"#DEVINF2_OTHER_0011223344AA_120_7", 120, true, false, 0},
        {"#DEVINF2_JUV-DSP_M_3", 7, true, false, 0},
        {"#DEVINF2_JUV-DSP_M_3", 3, true, true, 0},
        {"*DEVINFO_X_M_0", 7, true, true, 0},
        {"#DEVINFO_AMP_00:11:22:33:44:aa", 7, true, true, 0},
    };
    for (const auto& row : rows) {
        FakeDiscoveryHost host;
        comm::UdpDiscovery discovery(host, row.installation);
        comm::UDPThreadClass view(discovery);
        std::vector<comm::PingListEntry> seen;
        view.SetWhenDevice([&](comm::PingListEntry entry) { seen.push_back(entry); });
        const comm::UdpRequest received = request(row.datagram);
        discovery.ParseUdpMessage(received);
        view.ParseUdpReply(received);
        EXPECT_EQ(discovery.GetPingCount(), row.inPingList ? 1 : 0) << row.datagram << " / " << row.installation;
        ASSERT_EQ(seen.size(), row.inNetworkView ? 1u : 0u) << row.datagram << " / " << row.installation;
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].slaveNumber, row.viewSlave) << row.datagram;
        }
    }
}

TEST_F(UdpDiscoveryTest, DebugTextsAreKeptWithTheirSenderUpToACap)
{
    for (size_t i = 0; i < comm::kMaxDebugMessages + 10; ++i)
        discovery.ParseUdpMessage(request("*DEBUG_m" + std::to_string(i)));
    const auto messages = discovery.GetDebugMessages();
    ASSERT_EQ(messages.size(), comm::kMaxDebugMessages);
    EXPECT_EQ(messages.front().first, "10.0.0.2");
    EXPECT_EQ(messages.front().second, "m10");
    EXPECT_EQ(messages.back().second, "m" + std::to_string(comm::kMaxDebugMessages + 9));
}

TEST_F(UdpDiscoveryTest, NotifyRequestsAreDeliveredTogetherOnce)
{
    for (int i = 0; i < 10; ++i)
        discovery.ParseUdpMessage(request("#NOTIFY_MAC=0A1B2C3D4E5" + std::to_string(i)));
    // Only texts of 12 hexadecimal digits name a device.
    for (const char* other : {"#NOTIFY_MAC=0A1B2C3D4E5F6", "#NOTIFY_MAC=0A1B", "#NOTIFY_MAC=0A:1B:2C:3D:4E"})
        discovery.ParseUdpMessage(request(other));
    EXPECT_EQ(host.scheduled.load(), 1);
    discovery.BroadcastNotifyVector();
    ASSERT_EQ(host.notified.size(), 10u);
    EXPECT_EQ(host.notified[0], std::make_pair(0x2C3D4E50u, 0x0A1Bu));
    EXPECT_EQ(host.notified[9], std::make_pair(0x2C3D4E59u, 0x0A1Bu));

    discovery.ParseUdpMessage(request("#NOTIFY_MAC=0A1B2C3D4E5F"));
    EXPECT_EQ(host.scheduled.load(), 2);
}

TEST_F(UdpDiscoveryTest, NotifyRequestsAreDroppedWhileDevicesAreUnavailableAndCapped)
{
    host.devicesAvailable = false;
    discovery.ParseUdpMessage(request("#NOTIFY_MAC=0A1B2C3D4E5F"));
    discovery.BroadcastNotifyVector();
    EXPECT_TRUE(host.notified.empty());

    host.devicesAvailable = true;
    for (size_t i = 0; i < comm::kMaxQueuedNotifyMacs * 4; ++i)
        discovery.ParseUdpMessage(request("#NOTIFY_MAC=0A1B2C3D4E5F"));
    discovery.BroadcastNotifyVector();
    EXPECT_EQ(host.notified.size(), comm::kMaxQueuedNotifyMacs);
}

TEST_F(UdpDiscoveryTest, CommandsWithBadArgumentsOrForeignPortsAreNotSent)
{
    EXPECT_EQ(discovery.SendChangeIP({10, 0, 0, 5}, "001122334455", 4000), -1);
    EXPECT_EQ(discovery.SendChangeIP({10, 0, 0}, "001122334455", 3000), -1);
    EXPECT_EQ(discovery.SendChangeIP({10, 0, 0, 300}, "001122334455", 3000), -1);
    EXPECT_EQ(discovery.SendNotify("0011 2233", 3000), -1);
    EXPECT_EQ(discovery.SendNotify("001122334455", 2999), -1);
}

TEST_F(UdpDiscoveryTest, StopsBeforeTheFirstRequestWithoutSending)
{
    comm::DiscoveryTimings timings;
    timings.sendPeriod = std::chrono::hours(1);
    FakeDiscoveryHost quietHost;
    comm::UdpDiscovery quiet(quietHost, 977, timings); // ports 3977 and 3000
    quiet.Start();
    EXPECT_TRUE(quiet.IsRunning());
    quiet.Stop();
    EXPECT_EQ(quiet.GetThreadCount(), 0);
    EXPECT_FALSE(quiet.IsRunning());
}

} // namespace

#include "comm/UDPBroadcastClient.h"
#include "comm/UDPSocket.h"

#include "platform/DatagramSocket.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

TEST(UDPSocketTest, ReceivesDatagramsUpTo256BytesAndDropsLongerOnes)
{
    comm::UDPSocket receiver;
    ASSERT_TRUE(receiver.Open(0, "127.0.0.1"));
    platform::DatagramSocket sender;
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.Bind({kLoopback, 0}));
    const platform::Ipv4Endpoint target{kLoopback, static_cast<uint16_t>(receiver.Port())};

    comm::UdpRequest request;
    EXPECT_FALSE(receiver.Receive(request, 0)) << "nothing sent yet";
    const struct {
        std::string data;
        bool received;
    } rows[] = {
        {std::string(257, 'x'), false},
        {std::string(256, 'y'), true},
        {std::string("#DE\0VINFO", 9), true},
        {"", true},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(sender.SendTo(row.data, target));
        comm::UdpRequest out;
        EXPECT_EQ(receiver.Receive(out, 1000), row.received) << row.data.size();
        if (!row.received)
            continue;
        EXPECT_EQ(out.data, row.data);
        EXPECT_EQ(out.GetSenderIP(), "127.0.0.1");
        EXPECT_EQ(out.sender.port, sender.LocalEndpoint().port);
        EXPECT_EQ(out.localPort, receiver.Port());
    }
}

TEST(UDPSocketTest, OpenRefusesAnAddressThatIsNotDottedIpv4)
{
    comm::UDPSocket socket;
    EXPECT_FALSE(socket.Open(0, "localhost"));
    EXPECT_EQ(socket.Handle(), -1);
}

} // namespace

namespace {

// With the loopback switch a discovery broadcast reaches a listener on any address of this
// host's loopback interface, and leaves from 127.0.0.1 only.
TEST(UDPSocketTest, LoopbackOnlyBroadcastsStayOnTheLoopbackInterface)
{
    platform::DatagramSocket listener;
    ASSERT_TRUE(listener.Open());
    ASSERT_TRUE(listener.SetReuseAddress(true));
    ASSERT_TRUE(listener.Bind({0, 0}));
    comm::UDPBroadcastClient client;
    client.SetLoopbackOnly(true);
    client.SetTarget("255.255.255.255", listener.LocalEndpoint().port);
    ASSERT_EQ(client.SendTo("#GET_DEVINFO"), 0);
    std::string data;
    platform::Ipv4Endpoint sender;
    ASSERT_EQ(listener.Receive(data, sender, 256, 2000), platform::DatagramSocket::ReceiveStatus::Received);
    EXPECT_EQ(data, "#GET_DEVINFO");
    EXPECT_EQ(sender.address, kLoopback);
    EXPECT_EQ(listener.Receive(data, sender, 256, 50), platform::DatagramSocket::ReceiveStatus::TimedOut)
        << "one datagram only";
}

} // namespace

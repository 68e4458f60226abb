#include "comm/UDPBroadcastClient.h"

#include <gtest/gtest.h>

namespace {

TEST(UDPBroadcastClientTest, TargetsOnlyDottedAddressesAndFallsBackToBroadcast)
{
    const struct {
        const char* host;
        uint32_t address;
    } rows[] = {
        {"255.255.255.255", 0xFFFFFFFFu},
        {"10.77.0.255", 0x0A4D00FFu},
        {"no.such.host.invalid", 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu},
        {nullptr, 0xFFFFFFFFu},
    };
    comm::UDPBroadcastClient client;
    EXPECT_EQ(client.GetPort(), 0);
    for (const auto& row : rows) {
        client.SetTarget(row.host, 3005);
        EXPECT_EQ(client.GetTarget().address, row.address) << (row.host ? row.host : "(null)");
        EXPECT_EQ(client.GetTarget().port, 3005);
    }
}

} // namespace

#include "comm/DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using comm::DiscoveryReplyKind;

constexpr const char* kMac = "001A2B0C04FF";

struct IdentityRow {
    std::string datagram;
    int manufacturer;
    bool accepted;
    std::string name;
    int role;
    int master;
    int slave;
};

TEST(DiscoveryProtocolTest, ReadsIdentityReplies)
{
    const std::string m = kMac;
    const IdentityRow rows[] = {
        {"#DEVINFO__AB_" + m, 0, true, "AB", comm::ModuleSingle, 0, 0},
        {"#DEVINFO__AB_001", 0, true, "AB", comm::ModuleSingle, 0, 0}, // short MAC texts too
        {"*DEVINFO_X_" + m, 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_0", 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_5", 0, true, "X", comm::ModuleMaster, 5, 0},
        {"*DEVINFO_X_" + m + "_150", 0, true, "X", comm::ModuleSlave, 0, 150},
        {"*DEVINFO_X_" + m + "_abc", 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_99999999999", 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_-5", 0, true, "X", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_120_7", 7, true, "OTHER", comm::ModuleSlave, 0, 120},
        {"#DEVINF2_OTHER_" + m + "_120_7", 120, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_120_0", 5, true, "OTHER", comm::ModuleSlave, 0, 120},
        {"#DEVINF2_OTHER_" + m + "_3", 3, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_3", 4, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_x", 0, true, "OTHER", comm::ModuleSingle, 0, 0}, // no digits: 0
        {"#DEVINF2_OTHER_" + m + "_4x", 4, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_-4", 4, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_99999999999", 0, false, "", 0, 0, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_3", 9, true, "JUV-DSP", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9", 9, true, "JUV-DSP", comm::ModuleMaster, 7, 0},
        {"#DEVINF3;Y;" + m + ";12;2", 2, true, "Y", comm::ModuleMaster, 12, 0},
        {"#DEVINF3_X_" + m + "_0", 0, false, "", 0, 0, 0},
        {"#DEVINFO_X", 0, false, "", 0, 0, 0},
        {"#DEVINF2_X_" + m, 0, false, "", 0, 0, 0},
        {"#DEVINFO_AB_001A2B0C04FG", 0, false, "", 0, 0, 0},
        {"#DEVINFO_AB_001A2B0C04FF0", 0, false, "", 0, 0, 0},
        {"#DEVINFO_AB_00:1A:2B:0C:04:FF", 0, false, "", 0, 0, 0},
        {"#DEVINFO_AB_0x1A", 0, false, "", 0, 0, 0},
    };
    for (const IdentityRow& row : rows) {
        const auto reply = comm::ParseDiscoveryReply(row.datagram, row.manufacturer);
        ASSERT_EQ(reply.kind == DiscoveryReplyKind::Identity, row.accepted) << row.datagram;
        if (!row.accepted)
            continue;
        EXPECT_EQ(reply.entry.name, row.name) << row.datagram;
        EXPECT_EQ(reply.entry.mac, row.datagram.find(kMac) != std::string::npos ? kMac : "001") << row.datagram;
        EXPECT_EQ(reply.entry.moduleRole, row.role) << row.datagram;
        EXPECT_EQ(reply.entry.masterNumber, row.master) << row.datagram;
        EXPECT_EQ(reply.entry.slaveNumber, row.slave) << row.datagram;
        EXPECT_EQ(reply.entry.isSlave, row.role == comm::ModuleSlave) << row.datagram;
        EXPECT_EQ(reply.entry.ttl, 10000) << row.datagram;
    }
}

TEST(DiscoveryProtocolTest, ReadsDebugAndNotifyAndIgnoresTheRest)
{
    const struct {
        std::string datagram;
        DiscoveryReplyKind kind;
        std::string text;
    } rows[] = {
        {"*DEBUG_hello", DiscoveryReplyKind::Debug, "hello"},
        {"#DEBUG__two_parts", DiscoveryReplyKind::Debug, "two"},
        {"#DEBUG", DiscoveryReplyKind::Ignored, ""},
        {"#NOTIFY_MAC=0A1B2C3D4E5F", DiscoveryReplyKind::NotifyMac, "0A1B2C3D4E5F"},
        {"#NOTIFY_MAC=0A1B", DiscoveryReplyKind::NotifyMac, "0A1B"},
        {"#NOTIFY_MAC=0A1B2C3D4E5F6", DiscoveryReplyKind::Ignored, ""},
        {"#NOTIFY_MAC=0A:1B", DiscoveryReplyKind::Ignored, ""},
        {"#NOTIFY_MAC=", DiscoveryReplyKind::Ignored, ""},
        {"*NOTIFY_MAC=0A1B2C3D4E5F", DiscoveryReplyKind::Ignored, ""},
        {"*PING", DiscoveryReplyKind::Ignored, ""},
        {"#PING", DiscoveryReplyKind::Ignored, ""},
        {"#GET_DEVINFO", DiscoveryReplyKind::Ignored, ""},
        {"DEVINFO_X_001A2B0C04FF", DiscoveryReplyKind::Ignored, ""},
        {"#", DiscoveryReplyKind::Ignored, ""},
        {"", DiscoveryReplyKind::Ignored, ""},
        {"*DEBUG_" + std::string(300, 'x'), DiscoveryReplyKind::Ignored, ""},
        {std::string("*DEBUG_a\0b", 10), DiscoveryReplyKind::Debug, std::string("a\0b", 3)},
    };
    for (const auto& row : rows) {
        const auto reply = comm::ParseDiscoveryReply(row.datagram, 0);
        EXPECT_EQ(reply.kind, row.kind) << row.datagram;
        EXPECT_EQ(reply.text, row.text) << row.datagram;
    }
}

TEST(DiscoveryProtocolTest, PortsFollowTheManufacturer)
{
    const struct {
        int manufacturer, first, second;
    } rows[] = {{0, 3000, 3001}, {2, 3002, 3000}, {5, 3005, 3000}, {-3, 3000, 3001}, {62535, 65535, 3000}, {62536, 3000, 3001}};
    for (const auto& row : rows) {
        const auto ports = comm::DiscoveryPortsFor(row.manufacturer);
        EXPECT_EQ(ports.first, row.first) << row.manufacturer;
        EXPECT_EQ(ports.second, row.second) << row.manufacturer;
    }
}

TEST(DiscoveryProtocolTest, FormatsCommandsOnlyForValidAddressesAndMacs)
{
    EXPECT_EQ(comm::WithFamily(*comm::FormatChangeIpCommand({10, 0, 0, 5}, "A1B2C3D4E5F6"), '#'),
              "#CHANGEIP=010.000.000.005:A1B2C3D4E5F6");
    EXPECT_EQ(comm::FormatChangeIpCommand({192, 168, 1, 10}, "a1b2c3d4e5f6"),
              "*CHANGEIP=192.168.001.010:a1b2c3d4e5f6");
    EXPECT_EQ(comm::FormatNotifyCommand("A1B2C3D4E5F6"), "*NOTIFY=A1B2C3D4E5F6");
    EXPECT_FALSE(comm::FormatChangeIpCommand({256, 0, 0, 1}, "A1B2C3D4E5F6"));
    EXPECT_FALSE(comm::FormatChangeIpCommand({-1, 0, 0, 1}, "A1B2C3D4E5F6"));
    EXPECT_EQ(comm::WithFamily(*comm::FormatChangeIpCommand({10, 0, 0, 5}, "A1B2"), '#'),
              "#CHANGEIP=010.000.000.005:A1B2");
    EXPECT_FALSE(comm::FormatChangeIpCommand({10, 0, 0, 5}, "A1B2C3D4E5F60"));
    EXPECT_FALSE(comm::FormatNotifyCommand("A1B2C3D4E5F6:x"));
    EXPECT_FALSE(comm::FormatNotifyCommand(""));
}

} // namespace

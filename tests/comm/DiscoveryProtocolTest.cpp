/*
 * Checks how discovery datagrams are parsed, which ports a manufacturer number selects and how
 * outgoing commands are written. Each test holds a table of inputs and expected results and feeds
 * it row by row to one or two functions, so a new case is a new row. Parsing depends on three
 * inputs: the datagram, the wanted manufacturer and the reader, since the main window and the
 * network view take different meanings from the same fields. The tests share only constants and
 * can run in any order.
 */
#include "comm/DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using comm::DiscoveryReplyKind;

// Rows that leave out the last member expect this text, so an accepted row whose datagram carries
// another MAC has to spell it out.
constexpr const char* kMac = "001A2B0C04FF";

using Reader = comm::DiscoveryReader;
constexpr Reader kMain = Reader::MainWindow;
constexpr Reader kView = Reader::NetworkView;

// One datagram with the wanted manufacturer and the expected outcome. The order of the members
// matters because the rows are aggregate-initialised by position.
struct IdentityRow {
    std::string datagram;
    std::vector<Reader> readers; // the rows hold for each of these
    // The number the caller looks for, not the one in the reply. A reply that itself carries 0
    // still matches: with fields 0 and 7 the main window reads 0 and accepts it for 5.
    int manufacturer;
    // When false, only the refusal is checked; the empty name and the zeros after it are fillers.
    bool accepted;
    std::string name;
    // Follows from the module number: 0 gives a single module, 5 a master with masterNumber 5, 150
    // a slave with slaveNumber 150. The number that does not apply stays 0.
    int role;
    int master;
    int slave;
    std::string mac = kMac;
};

// Empty fields are skipped, so the double underscore in the first row still yields the name AB.
// DEVINF3 separates its fields with semicolons, and the same type written with underscores is
// refused. A bad module number in a DEVINFO reply falls back to a single module, whereas an
// overflowing manufacturer rejects the reply.
TEST(DiscoveryProtocolTest, ReadsIdentityReplies)
{
    const std::string m = kMac;
    const std::vector<Reader> both = {kMain, kView};
    // The literal with \x01 is split in two because a hex escape swallows all hex digits after it,
    // and 1A would become part of the character.
    const IdentityRow rows[] = {
        {"#DEVINFO__AB_" + m, both, 0, true, "AB", comm::ModuleSingle, 0, 0},
        {"#DEVINFO__AB_001", both, 0, true, "AB", comm::ModuleSingle, 0, 0, "001"},
        {"*DEVINFO_X_" + m, both, 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_0", both, 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_5", both, 0, true, "X", comm::ModuleMaster, 5, 0},
        {"*DEVINFO_X_" + m + "_150", both, 0, true, "X", comm::ModuleSlave, 0, 150},
        {"*DEVINFO_X_" + m + "_abc", both, 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_99999999999", both, 0, true, "X", comm::ModuleSingle, 0, 0},
        {"*DEVINFO_X_" + m + "_-5", both, 0, true, "X", comm::ModuleSingle, 0, 0},
        // MAC texts as devices write them: a single letter, with separators, longer than 12.
        {"*DEVINFO_X_M_0", both, 0, true, "X", comm::ModuleSingle, 0, 0, "M"},
        {"*DEVINFO_X_M_5", both, 0, true, "X", comm::ModuleMaster, 5, 0, "M"},
        {"*DEVINFO_X_M_150", both, 0, true, "X", comm::ModuleSlave, 0, 150, "M"},
        {"#DEVINFO_AB_00:1a:2b:0c:04:ff", both, 0, true, "AB", comm::ModuleSingle, 0, 0, "00:1a:2b:0c:04:ff"},
        {"#DEVINFO_AB_001A2B0C04FF0", both, 0, true, "AB", comm::ModuleSingle, 0, 0, "001A2B0C04FF0"},
        {"#DEVINF3;AB;00-1A-2B-0C-04-FF;3", both, 3, true, "AB", comm::ModuleSingle, 0, 0, "00-1A-2B-0C-04-FF"},
        {"#DEVINFO_AB_00\x01" "1A", both, 0, false, "", 0, 0, 0},
        {"#DEVINFO_AB_00\xC3\xA9", both, 0, false, "", 0, 0, 0},
        // Another type: the main window takes field 3 as the manufacturer and ignores field 4;
        // the network view reads module number and manufacturer from fields 3 and 4.
        {"#DEVINF2_OTHER_M_120_7", {kMain}, 120, true, "OTHER", comm::ModuleSingle, 0, 0, "M"},
        {"#DEVINF2_OTHER_M_120_7", {kMain}, 7, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_M_120_7", {kView}, 7, true, "OTHER", comm::ModuleSlave, 0, 120, "M"},
        {"#DEVINF2_OTHER_M_120_7", {kView}, 120, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_0_7", {kMain}, 5, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_120_0", {kView}, 5, true, "OTHER", comm::ModuleSlave, 0, 120},
        {"#DEVINF3;Y;" + m + ";12;2", {kMain}, 12, true, "Y", comm::ModuleSingle, 0, 0},
        {"#DEVINF3;Y;" + m + ";12;2", {kView}, 2, true, "Y", comm::ModuleMaster, 12, 0},
        {"#DEVINF2_OTHER_" + m + "_3_4_5", {kMain}, 3, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_3_4_5", {kView}, 4, true, "OTHER", comm::ModuleMaster, 3, 0},
        {"#DEVINF2_OTHER_" + m + "_3", both, 3, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_3", both, 4, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_x", both, 0, true, "OTHER", comm::ModuleSingle, 0, 0}, // no digits: 0
        {"#DEVINF2_OTHER_" + m + "_4x", both, 4, true, "OTHER", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_-4", both, 4, false, "", 0, 0, 0},
        {"#DEVINF2_OTHER_" + m + "_99999999999", both, 0, false, "", 0, 0, 0},
        // The legacy type: in the main window four fields count as manufacturer 0, exactly five
        // carry module number and manufacturer, any other number counts as manufacturer 0.
        {"#DEVINF2_JUV-DSP_M_3", {kMain}, 9, true, "JUV-DSP", comm::ModuleSingle, 0, 0, "M"},
        {"#DEVINF2_JUV-DSP_M_3", {kView}, 3, true, "JUV-DSP", comm::ModuleSingle, 0, 0, "M"},
        {"#DEVINF2_JUV-DSP_M_3", {kView}, 9, false, "", 0, 0, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9", both, 9, true, "JUV-DSP", comm::ModuleMaster, 7, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9", both, 4, false, "", 0, 0, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9_4", {kMain}, 4, true, "JUV-DSP", comm::ModuleSingle, 0, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9_4", {kView}, 9, true, "JUV-DSP", comm::ModuleMaster, 7, 0},
        {"#DEVINF2_JUV-DSP_" + m + "_7_9_4", {kView}, 4, false, "", 0, 0, 0},
        {"#DEVINF3_X_" + m + "_0", both, 0, false, "", 0, 0, 0},
        {"#DEVINFO_X", both, 0, false, "", 0, 0, 0},
        {"#DEVINF2_X_" + m, both, 0, false, "", 0, 0, 0},
    };
    for (const IdentityRow& row : rows) {
        for (const Reader reader : row.readers) {
            // Rows share the same assertion lines, so the message has to say which datagram and
            // reader failed.
            const std::string where = row.datagram + (reader == kMain ? " (main window)" : " (network view)");
            const auto reply = comm::ParseDiscoveryReply(row.datagram, row.manufacturer, reader);
            // A wrong verdict ends the whole test here, since the entry is only worth comparing
            // for an accepted identity. The checks below let the remaining rows run.
            ASSERT_EQ(reply.kind == DiscoveryReplyKind::Identity, row.accepted) << where;
            if (!row.accepted)
                continue;
            EXPECT_EQ(reply.entry.name, row.name) << where;
            EXPECT_EQ(reply.entry.mac, row.mac) << where;
            EXPECT_EQ(reply.entry.moduleRole, row.role) << where;
            EXPECT_EQ(reply.entry.masterNumber, row.master) << where;
            EXPECT_EQ(reply.entry.slaveNumber, row.slave) << where;
            // The flag repeats what the role says, and the two must not drift apart.
            EXPECT_EQ(reply.entry.isSlave, row.role == comm::ModuleSlave) << where;
            // The same starting value is expected for each accepted reply, whatever its type or
            // reader.
            EXPECT_EQ(reply.entry.ttl, 10000) << where;
        }
    }
}

// Debug text is the first non-empty field after the type, so two_parts yields only "two".
// NOTIFY_MAC counts only with '#', and its MAC may be of another length than 12 but not empty or
// holding a control character.
TEST(DiscoveryProtocolTest, ReadsDebugAndNotifyAndIgnoresTheRest)
{
    // The 307-character datagram is ignored as too long. The last row passes its length, 10,
    // explicitly, because a plain literal would end at the embedded zero; the text must keep that
    // zero.
    const struct {
        std::string datagram;
        DiscoveryReplyKind kind;
        // Compared for ignored datagrams too, so these must leave the text empty.
        std::string text;
    } rows[] = {
        {"*DEBUG_hello", DiscoveryReplyKind::Debug, "hello"},
        {"#DEBUG__two_parts", DiscoveryReplyKind::Debug, "two"},
        {"#DEBUG", DiscoveryReplyKind::Ignored, ""},
        {"#NOTIFY_MAC=0A1B2C3D4E5F", DiscoveryReplyKind::NotifyMac, "0A1B2C3D4E5F"},
        {"#NOTIFY_MAC=0A1B", DiscoveryReplyKind::NotifyMac, "0A1B"},
        {"#NOTIFY_MAC=0A1B2C3D4E5F6", DiscoveryReplyKind::NotifyMac, "0A1B2C3D4E5F6"},
        {"#NOTIFY_MAC=0A:1B", DiscoveryReplyKind::NotifyMac, "0A:1B"},
        {"#NOTIFY_MAC=0A\x01", DiscoveryReplyKind::Ignored, ""},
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
        // Both readers must agree here; their field layouts differ only for identity replies.
        for (const Reader reader : {kMain, kView}) {
            const auto reply = comm::ParseDiscoveryReply(row.datagram, 0, reader);
            EXPECT_EQ(reply.kind, row.kind) << row.datagram;
            EXPECT_EQ(reply.text, row.text) << row.datagram;
        }
    }
}

// The first port is 3000 plus the manufacturer and the second is 3000, or 3001 when the first
// already is 3000. 62535 gives 65535, the highest port there is; 62536 would pass it and, like a
// negative number, is treated as 0.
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

// The MAC goes out unchanged, with its case and separators. An empty one, or one with a space or
// line break, yields no command at all.
TEST(DiscoveryProtocolTest, CommandsCarryTheMacAsTheDeviceWroteIt)
{
    const struct {
        // Plain ints, so that 256 and -1 can be tried. They stop only the address change, as the
        // notify command carries no address.
        std::array<int, 4> address;
        std::string mac;
        std::optional<std::string> changeIp; // '#' form
        std::optional<std::string> notify;   // '*' form
    } rows[] = {
        {{10, 0, 0, 5}, "A1B2C3D4E5F6", "#CHANGEIP=010.000.000.005:A1B2C3D4E5F6", "*NOTIFY=A1B2C3D4E5F6"},
        {{192, 168, 1, 10}, "a1b2", "#CHANGEIP=192.168.001.010:a1b2", "*NOTIFY=a1b2"},
        {{10, 0, 0, 5}, "00:1a:2b:0c:04:ff", "#CHANGEIP=010.000.000.005:00:1a:2b:0c:04:ff", "*NOTIFY=00:1a:2b:0c:04:ff"},
        {{10, 0, 0, 5}, "M", "#CHANGEIP=010.000.000.005:M", "*NOTIFY=M"},
        {{256, 0, 0, 1}, "A1B2C3D4E5F6", std::nullopt, "*NOTIFY=A1B2C3D4E5F6"},
        {{-1, 0, 0, 1}, "A1B2C3D4E5F6", std::nullopt, "*NOTIFY=A1B2C3D4E5F6"},
        {{10, 0, 0, 5}, "", std::nullopt, std::nullopt},
        {{10, 0, 0, 5}, "A1 B2", std::nullopt, std::nullopt},
        {{10, 0, 0, 5}, "A1\nB2", std::nullopt, std::nullopt},
        // The command text holds 99 characters; a cut MAC would name another device.
        {{10, 0, 0, 5}, std::string(73, 'A'), "#CHANGEIP=010.000.000.005:" + std::string(73, 'A'), "*NOTIFY=" + std::string(73, 'A')},
        {{10, 0, 0, 5}, std::string(74, 'A'), std::nullopt, "*NOTIFY=" + std::string(74, 'A')},
        {{10, 0, 0, 5}, std::string(92, 'A'), std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto changeIp = comm::FormatChangeIpCommand(row.address, row.mac);
        // The family character is applied only if there is a command; a refusal stays empty and is
        // compared as such.
        EXPECT_EQ(changeIp ? std::optional(comm::WithFamily(*changeIp, '#')) : std::nullopt, row.changeIp) << row.mac;
        EXPECT_EQ(comm::FormatNotifyCommand(row.mac), row.notify) << row.mac;
    }
}

} // namespace

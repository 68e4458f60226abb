/*
 * Checks how the system's address table becomes text lines for the user interface, and how
 * discovery senders are filtered against the PC's subnets. Most tests replace the table by a fake
 * whose rows they set first, and one reads the real table of the machine. GetConnectorList and
 * GetAddressList read the same rows but filter and word them differently, so they are compared
 * side by side.
 */
#include "netscan/ConnectorTable.h"

#include "netscan/AddressPlans.h"
#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using netscan::AddressTableRow;

class FakeAddressTable final : public netscan::AddressTable {
public:
    // Left unset, this stands for a table that could not be read, which is different from a table
    // with no rows.
    std::optional<std::vector<AddressTableRow>> rows;
    std::optional<std::vector<AddressTableRow>> Read() const override { return rows; }
};

// Both texts must be valid IPv4 addresses, since the parse results are dereferenced without a
// check.
AddressTableRow Row(std::int32_t index, const char* address, const char* mask, std::uint32_t type)
{
    return {index, *platform::ParseIpv4(address), *platform::ParseIpv4(mask), type};
}

TEST(ConnectorTable, LinesOfConnectorsAndOfEveryAddress)
{
    FakeAddressTable table;
    table.rows = std::vector<AddressTableRow>{
        Row(1, "127.0.0.1", "255.0.0.0", 1),
        Row(11, "192.168.10.5", "255.255.255.0", 5),
        Row(12, "10.1.2.3", "255.255.0.0", 9),
        Row(-3, "10.9.9.9", "255.0.0.0", 1), // negative interface index: never listed
        Row(13, "0.0.0.0", "0.0.0.0", 8),
        Row(14, "172.16.0.1", "255.240.0.0", 130),
    };
    EXPECT_EQ(netscan::GetConnectorList(table),
              (std::vector<std::string>{"11,192.168.10.5,255.255.255.0,dynamic primary IP",
                                        "12,10.1.2.3,255.255.0.0,unkown(9) Primary IP Disconnected",
                                        "14,172.16.0.1,255.240.0.0,unkown(130)"}));
    EXPECT_EQ(netscan::GetAddressList(table),
              (std::vector<std::string>{"1,127.0.0.1,255.0.0.0,primary IP",
                                        "11,192.168.10.5,255.255.255.0,dynamic primary IP",
                                        "12,10.1.2.3,255.255.0.0,unkown(9)",
                                        "13,0.0.0.0,0.0.0.0,disconnected IF",
                                        "14,172.16.0.1,255.240.0.0,unkown(130)"}));
}

TEST(ConnectorTable, TypeTexts)
{
    // Only exact values have a name of their own: 5 is known, but 3 and 9 are not. For those the
    // flags 1 and 8 are added as words after the number, and 2 has neither.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "primary IP"}, {4, "dynamic IP"}, {5, "dynamic primary IP"}, {8, "disconnected IF"},
        {64, "address deleted"}, {128, "transcient address"}, {2, "unkown(2)"},
        {3, "unkown(3) Primary IP"}, {9, "unkown(9) Primary IP Disconnected"},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(netscan::AddressTypeText(type, true), text) << type;
    // Without the second argument set, the words for the flags are left off.
    EXPECT_EQ(netscan::AddressTypeText(9, false), "unkown(9)");
}

TEST(ConnectorTable, UnreadableTableGivesNoLines)
{
    FakeAddressTable table;
    EXPECT_TRUE(netscan::GetConnectorList(table).empty());
    EXPECT_TRUE(netscan::GetAddressList(table).empty());
}

// Every machine has its loopback address: the system's table lists it among the addresses but
// never as a connector.
TEST(ConnectorTable, SystemTableNeverListsLoopbackAsConnector)
{
    const netscan::SystemAddressTable table;
    const auto hasLoopback = [](const std::vector<std::string>& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find(",127.0.0.1,255.0.0.0,") != std::string::npos; });
    };
    EXPECT_TRUE(hasLoopback(netscan::GetAddressList(table)));
    EXPECT_FALSE(hasLoopback(netscan::GetConnectorList(table)));
    for (const std::string& line : netscan::GetConnectorList(table))
        EXPECT_EQ(line.find(",127."), std::string::npos) << line;
}

// A discovery reply may come from anywhere: the fast scans probe its sender only inside a
// subnet of the PC (only on loopback under the loopback switch).
TEST(ConnectorTable, FastScanKeepsTheSendersInTheAdaptersSubnets)
{
    FakeAddressTable table;
    table.rows = std::vector<AddressTableRow>{Row(1, "127.0.0.1", "255.0.0.0", 1), Row(11, "192.168.10.5", "255.255.255.0", 5),
                                              Row(12, "10.5.0.20", "255.255.255.240", 1), Row(13, "0.0.0.0", "0.0.0.0", 8)};
    const std::vector<std::string> senders{"192.168.10.77", "192.168.11.77", "10.5.0.30", "10.5.0.33",
                                           "127.0.4.1",     "8.8.8.8",       "no address"};
    // The senders that remain keep the order in which they came in.
    EXPECT_EQ(netscan::AddressesInAdapterSubnets(senders, table, false),
              (std::vector<std::string>{"192.168.10.77", "10.5.0.30", "127.0.4.1"}));
    EXPECT_EQ(netscan::AddressesInAdapterSubnets(senders, table, true), std::vector<std::string>{"127.0.4.1"});
    // If the table cannot be read, no sender counts as local and nothing is probed.
    EXPECT_TRUE(netscan::AddressesInAdapterSubnets(senders, FakeAddressTable{}, false).empty());
}

} // namespace

#include "netscan/AddressPlans.h"

#include <gtest/gtest.h>

namespace {

using netscan::EnumerateRange;
using netscan::RangePlan;

TEST(AddressPlans, RangeEnumeration)
{
    struct Case {
        const char* from;
        const char* to;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"192.168.10.10", "192.168.10.20", 11, "192.168.10.10", "192.168.10.20"},
        {"192.168.10.20", "192.168.10.10", 11, "192.168.10.10", "192.168.10.20"},
        {"192.168.10.0", "192.168.10.255", 255, "192.168.10.0", "192.168.10.254"},
        // Across a .255 boundary: .255 and the next subnet's .0 are left out.
        {"10.0.0.250", "10.0.1.5", 10, "10.0.0.250", "10.0.1.5"},
        {"10.0.1.5", "10.0.0.250", 10, "10.0.0.250", "10.0.1.5"},
        {"192.168.1.200", "192.168.2.10", 65, "192.168.1.200", "192.168.2.10"},
        {"192.168.0.1", "192.168.3.254", 256, "192.168.0.1", "192.168.1.2"},
        {"10.0.0.5", "10.0.0.5", 1, "10.0.0.5", "10.0.0.5"},
        {"10.0.0.255", "10.0.0.255", 0, "", ""},
        {"255.255.255.250", "255.255.255.255", 5, "255.255.255.250", "255.255.255.254"},
    };
    for (const Case& c : cases) {
        const RangePlan plan = EnumerateRange(c.from, c.to);
        EXPECT_EQ(plan.error, RangePlan::None);
        ASSERT_EQ(plan.addresses.size(), c.count) << c.from << " - " << c.to;
        if (c.count == 0)
            continue;
        EXPECT_EQ(plan.addresses.front(), c.first) << c.from;
        EXPECT_EQ(plan.addresses.back(), c.last) << c.from;
        for (const std::string& address : plan.addresses)
            EXPECT_FALSE(address.ends_with(".255")) << address;
    }
    const auto crossing = EnumerateRange("10.0.0.253", "10.0.1.1").addresses;
    EXPECT_EQ(crossing, (std::vector<std::string>{"10.0.0.253", "10.0.0.254", "10.0.1.1"}));
}

TEST(AddressPlans, BadRangeEnds)
{
    EXPECT_EQ(EnumerateRange("192.168.10", "192.168.10.20").error, RangePlan::BadFrom);
    EXPECT_EQ(EnumerateRange("192.168.10.1", "192.168.10.256").error, RangePlan::BadTo);
    EXPECT_EQ(EnumerateRange("host", "192.168.10.2").error, RangePlan::BadFrom);
    EXPECT_TRUE(EnumerateRange("x", "y").addresses.empty());
}

TEST(AddressPlans, ConnectorSubnetsWithoutOwnAddressAndForeignHosts)
{
    const auto one = netscan::ConnectorScanAddresses({"192.168.10.5"}, {});
    ASSERT_EQ(one.size(), 254u);
    EXPECT_EQ(one.front(), "192.168.10.0");
    EXPECT_EQ(one.back(), "192.168.10.254");
    EXPECT_EQ(std::count(one.begin(), one.end(), "192.168.10.5"), 0);

    const auto filtered = netscan::ConnectorScanAddresses(
        {"10.0.0.1", "bad", "10.0.1"}, [](const std::string& address) { return address == "10.0.0.7"; });
    EXPECT_EQ(filtered.size(), 253u);
    EXPECT_EQ(std::count(filtered.begin(), filtered.end(), "10.0.0.7"), 0);

    const auto four = netscan::ConnectorScanAddresses({"10.0.1.1", "10.0.2.1", "10.0.3.1", "10.0.4.1"}, {});
    ASSERT_EQ(four.size(), 1001u);
    EXPECT_EQ(four.back(), "10.0.4.239");
}

} // namespace

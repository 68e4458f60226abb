/*
 * Checks the functions that turn user input, discovery results and connector data into lists of
 * addresses to scan. EnumerateRange expands two typed ends, ClassifyTypedAddress judges text while
 * it is being typed, ProposedScanRange picks the ends to offer, and ConnectorScanAddresses lists
 * the hosts around the PC's own connectors. The tests share no state. The limits matter most: a
 * range scan stops at 256 addresses and a connector scan at 1001, and the proposed range has to
 * fit the first of these.
 */
#include "netscan/AddressPlans.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include <algorithm>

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
        // A range that holds no usable address, such as .255 to .255, is an empty plan and not an
        // error.
        EXPECT_EQ(plan.error, RangePlan::None);
        ASSERT_EQ(plan.addresses.size(), c.count) << c.from << " - " << c.to;
        // front() and back() must not be called on an empty vector.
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
    // A refused range carries no addresses, so a caller that overlooks the error scans nothing.
    EXPECT_TRUE(EnumerateRange("x", "y").addresses.empty());
    // Texts that a lenient reading would take for another address are refused.
    for (const char* text : {"1.2.3.4.5", "127.0.0.1/24", "1..2.3.4", "10.0.0.1a", "10.0.0.0001"}) {
        EXPECT_EQ(EnumerateRange(text, "10.0.0.9").error, RangePlan::BadFrom) << text;
        EXPECT_EQ(EnumerateRange("10.0.0.1", text).error, RangePlan::BadTo) << text;
    }
    // Blanks around an address are dropped, and the planned addresses come out without them.
    EXPECT_EQ(EnumerateRange(" 10.0.0.1 ", "10.0.0.2").addresses, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
}

TEST(AddressPlans, TypedAddressesAreTakenOnlyAsTheyAreWritten)
{
    using netscan::TypedAddress;
    // Incomplete means that further typing can still lead to an address; Wrong means that it
    // cannot. So "192.168.10." is Incomplete, while "1.2.3.4." is Wrong because nothing may follow
    // the fourth number. Leading zeros are accepted up to three digits: "010" passes and "0255"
    // does not. Blanks are tolerated at the ends but not inside.
    const struct {
        const char* text;
        TypedAddress kind;
    } rows[] = {
        {"192.168.10.200", TypedAddress::Complete},
        {"0.0.0.0", TypedAddress::Complete},
        {"255.255.255.255", TypedAddress::Complete},
        {" 127.0.11.12\t", TypedAddress::Complete},
        {"010.000.000.005", TypedAddress::Complete},
        {"", TypedAddress::Incomplete},
        {"192.", TypedAddress::Incomplete},
        {"192.168.10", TypedAddress::Incomplete},
        {"192.168.10.", TypedAddress::Incomplete},
        {"1.2.3.4.5", TypedAddress::Wrong},
        {"1.2.3.4.", TypedAddress::Wrong},
        {"127.0.0.1/24", TypedAddress::Wrong},
        {"256.1.1.1", TypedAddress::Wrong},
        {"1..2.3", TypedAddress::Wrong},
        {".1.2.3", TypedAddress::Wrong},
        {"1.2.3.1000", TypedAddress::Wrong},
        {"0255.1.1.1", TypedAddress::Wrong},
        {"host-1", TypedAddress::Wrong},
        {"1 .2.3.4", TypedAddress::Wrong},
        {"-1.2.3.4", TypedAddress::Wrong},
    };
    for (const auto& row : rows)
        EXPECT_EQ(netscan::ClassifyTypedAddress(row.text), row.kind) << "'" << row.text << "'";
}

// Random texts of digits, dots and other characters against the written form: a text is an address
// exactly when it is four numbers of one to three digits, each at most 255, joined by dots; it is
// the start of one exactly when some address begins with it.
TEST(AddressPlans, TypedAddressesFollowTheWrittenFormForRandomTexts)
{
    // The three alternatives cover 250 to 255, 200 to 249, and 0 to 199 with optional leading
    // zeros. regex_match has to consume the whole text, so no anchors are needed.
    const std::regex complete("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])(\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])){3}");
    // Every start of an address: whole numbers and dots, then a start of a number (0 to 255).
    const std::regex start("(((25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])\\.){0,3}"
                           "(|2|25[0-5]?|2[0-4][0-9]?|2[6-9]|[01][0-9]?[0-9]?|[3-9][0-9]?))?");
    // Six of the eighteen characters are dots, so about a third of the draws separate numbers.
    // Blanks are left out: the classifier drops them at the ends, which the two patterns do not
    // model.
    const std::string alphabet = "0123456789....../a";
    // The fixed seed gives the same texts on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20240611);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        // The longest address has 15 characters, so lengths up to 16 include texts that are too
        // long, and length 0 covers the empty text.
        const int length = std::uniform_int_distribution<int>(0, 16)(random);
        for (int i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        const netscan::TypedAddress kind = netscan::ClassifyTypedAddress(text);
        const bool isComplete = std::regex_match(text, complete);
        // For example "26" is a start, because "26." can follow, but "260" is not.
        const bool isStart = std::regex_match(text, start);
        EXPECT_EQ(kind == netscan::TypedAddress::Complete, isComplete) << "'" << text << "'";
        // Together with the check above this settles all three kinds: a text that is a start but
        // not complete has to be Incomplete.
        EXPECT_EQ(kind != netscan::TypedAddress::Wrong, isComplete || isStart) << "'" << text << "'";
    }
}

TEST(AddressPlans, ProposedRangeKeepsToLoopbackUnderTheSwitch)
{
    using netscan::ScanRange;
    const ScanRange office{"192.168.10.10", "192.168.10.20"};
    const ScanRange lab{"127.0.11.1", "127.0.11.9"};
    // The devices are deliberately unsorted and include one outside loopback. The proposal has to
    // find the lowest and highest loopback address itself, .12 and .71, and ignore 192.168.10.4.
    const std::vector<std::string> simulated{"127.0.11.14", "127.0.11.12", "127.0.11.71", "192.168.10.4"};
    struct Case {
        const char* name;
        ScanRange kept;
        bool loopbackOnly;
        std::vector<std::string> discovered;
        ScanRange proposed;
    } cases[] = {
        {"the kept range without the switch", office, false, simulated, office},
        {"a kept loopback range", lab, true, simulated, lab},
        {"the found devices' range", office, true, simulated, {"127.0.11.12", "127.0.11.71"}},
        {"a broken kept range", {"x", "127.0.0.9"}, true, simulated, {"127.0.11.12", "127.0.11.71"}},
        {"nothing found", office, true, {"192.168.10.4"}, {"127.0.0.1", "127.0.0.254"}},
        // The fallback, proposed before discovery had answered and kept, is no choice of the user's.
        {"a kept fallback", {"127.0.0.1", "127.0.0.254"}, true, simulated, {"127.0.11.12", "127.0.11.71"}},
        {"a kept fallback, nothing found", {"127.0.0.1", "127.0.0.254"}, true, {}, {"127.0.0.1", "127.0.0.254"}},
        {"a kept range ending elsewhere", {"127.0.0.1", "127.0.0.253"}, true, simulated, {"127.0.0.1", "127.0.0.253"}},
        // One range scan reaches 256 addresses: devices beyond them are left to the next scan.
        {"as far as one scan reaches", office, true, {"127.0.11.1", "127.0.11.200", "127.0.13.5"},
         {"127.0.11.1", "127.0.11.200"}},
    };
    for (const Case& c : cases) {
        const ScanRange proposed = netscan::ProposedScanRange(c.kept, c.loopbackOnly, c.discovered);
        EXPECT_EQ(proposed.from, c.proposed.from) << c.name;
        EXPECT_EQ(proposed.to, c.proposed.to) << c.name;
    }
    // The proposed range reaches every simulated device.
    const ScanRange proposed = netscan::ProposedScanRange(office, true, simulated);
    // Running the proposal through EnumerateRange ties the two functions together: .12 to .71
    // gives 60 addresses, and the device in between is among them.
    const auto plan = EnumerateRange(proposed.from, proposed.to).addresses;
    for (const char* device : {"127.0.11.12", "127.0.11.14", "127.0.11.71"})
        EXPECT_NE(std::find(plan.begin(), plan.end(), device), plan.end()) << device;
}

TEST(AddressPlans, ConnectorSubnetsWithoutOwnAddressAndForeignHosts)
{
    const std::string c24 = "255.255.255.0";
    const auto one = netscan::ConnectorScanAddresses({{"192.168.10.5", c24}}, {});
    // .0 to .254 are 255 addresses, less the connector's own .5.
    ASSERT_EQ(one.size(), 254u);
    EXPECT_EQ(one.front(), "192.168.10.0");
    EXPECT_EQ(one.back(), "192.168.10.254");
    EXPECT_EQ(std::count(one.begin(), one.end(), "192.168.10.5"), 0);

    // Entries with an unreadable address or mask are skipped without spoiling the rest, which
    // leaves only 10.0.0.1. The predicate returns true for an address to leave out, so 255 less .1
    // and .7 gives 253.
    const auto filtered = netscan::ConnectorScanAddresses(
        {{"10.0.0.1", c24}, {"bad", c24}, {"10.0.1", c24}, {"10.0.2.1", "none"}},
        [](const std::string& address) { return address == "10.0.0.7"; });
    EXPECT_EQ(filtered.size(), 253u);
    EXPECT_EQ(std::count(filtered.begin(), filtered.end(), "10.0.0.7"), 0);

    const auto four = netscan::ConnectorScanAddresses({{"10.0.1.1", c24}, {"10.0.2.1", c24}, {"10.0.3.1", c24}, {"10.0.4.1", c24}}, {});
    // The first three connectors give 254 addresses each, 762 together. The limit of 1001 leaves
    // 239 for the fourth: .0 and then .2 to .239, since .1 is its own.
    ASSERT_EQ(four.size(), 1001u);
    EXPECT_EQ(four.back(), "10.0.4.239");
}

// The connector's mask bounds its scan: nothing outside its subnet is probed.
TEST(AddressPlans, ConnectorScanKeepsToTheMask)
{
    const auto small = netscan::ConnectorScanAddresses({{"10.5.0.20", "255.255.255.240"}}, {});
    ASSERT_EQ(small.size(), 14u); // .16 to .30 without .20; the broadcast .31 is no host
    EXPECT_EQ(small.front(), "10.5.0.16");
    EXPECT_EQ(small.back(), "10.5.0.30");
    // This mask leaves no address but the connector's own, which is never probed.
    EXPECT_TRUE(netscan::ConnectorScanAddresses({{"10.5.0.20", "255.255.255.255"}}, {}).empty());
    // A wider subnet is scanned in the connector's own "a.b.c." as before.
    const auto wide = netscan::ConnectorScanAddresses({{"10.6.3.9", "255.255.0.0"}}, {});
    ASSERT_EQ(wide.size(), 254u);
    EXPECT_EQ(wide.front(), "10.6.3.0");
    EXPECT_EQ(wide.back(), "10.6.3.254");
}

} // namespace

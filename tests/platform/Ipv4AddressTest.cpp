/*
 * Checks the conversion between dotted text and 32-bit addresses in both directions, the first
 * number of the text being the highest byte.
 */
#include "platform/Ipv4Address.h"

#include <gtest/gtest.h>

namespace {

// Leading zeros stay decimal, so "010" gives 10 (0x0A) and not octal 8, yet a fourth digit, as in
// "0004", is refused even though its value would fit.
TEST(Ipv4AddressTest, ParsesOnlyDottedQuads)
{
    const struct {
        const char* text;
        std::optional<uint32_t> expected;
    } rows[] = {
        {"10.0.0.5", 0x0A000005u},
        {"010.000.000.005", 0x0A000005u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0u},
        {"256.0.0.1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1..3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"localhost", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::ParseIpv4(row.text), row.expected) << row.text;
}

TEST(Ipv4AddressTest, FormatsWithoutLeadingZeros)
{
    EXPECT_EQ(platform::FormatIpv4(0x0A4D000Bu), "10.77.0.11");
    EXPECT_EQ(platform::FormatIpv4(0xFFFFFFFFu), "255.255.255.255");
}

} // namespace

// Unique group ids: the record's bytes, the wait for the next millisecond, uniqueness over many
// draws on two PCs, the host word from the adapters, and the adapters' text forms.

#include "rack/UniqueIdGenerator.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::AdapterRecord;

// A clock that moves only when slept on, one millisecond per sleep.
class FakeClock final : public rack::IdClock {
public:
    std::uint32_t TickCount() override { return ms; }
    // Derives the second from ms, so tick and time move together. Only the second changes and no
    // minute is carried: 5000 ms adds 5, and from 60000 ms on the same seconds come round again.
    rack::UtcTime Now() override
    {
        rack::UtcTime t = time;
        t.second += static_cast<int>(ms / 1000 % 60);
        return t;
    }
    // Moving ms here is what ends a wait in the generator; a sleep that left ms alone would let it
    // wait for ever.
    void SleepOneMillisecond() override
    {
        ++ms;
        ++sleeps;
    }

    std::uint32_t ms = 5000;
    // Year, month, day, hour, minute, second.
    rack::UtcTime time{2024, 6, 30, 23, 59, 0};
    int sleeps = 0;
};

class FakeAdapters final : public platform::AdapterSource {
public:
    std::vector<AdapterRecord> EnumAdapters() const override
    {
        ++reads;
        return adapters;
    }
    std::vector<AdapterRecord> adapters;
    // Mutable because EnumAdapters is const and still has to count its calls.
    mutable int reads = 0;
};

AdapterRecord WithMac(const std::string& mac)
{
    AdapterRecord record;
    record.mac = mac;
    return record;
}

// Checks one record byte by byte, then the same record as the four words of a DUID, then prefixes
// of other lengths and null arguments.
TEST(UniqueIdGeneratorTest, FillsMarkerTickPrefixTimeAndHostWord)
{
    FakeAdapters adapters;
    // The all-zero address is passed over, so the host word comes from the second adapter: its
    // last four bytes 2C 3D 4E 5F, read as 0x2C3D4E5F.
    adapters.adapters = {WithMac("00:00:00:00:00:00"), WithMac("0A:1B:2C:3D:4E:5F")};
    FakeClock clock;
    // Only the low 16 bits reach bytes 2 and 3, low byte first: 0x5678 becomes 78 56.
    clock.ms = 0x12345678;
    clock.time = {2024, 2, 29, 23, 59, 60}; // a leap second
    rack::UniqueIdGenerator generator(adapters, clock);
    rack::GeneratedId id;
    ASSERT_EQ(generator.GenerateDUID(&id, "G1CH"), 0);
    EXPECT_EQ(id.bytes[0], 0x00);
    EXPECT_EQ(id.bytes[1], 0x01);
    EXPECT_EQ(id.bytes[2], 0x78);
    EXPECT_EQ(id.bytes[3], 0x56);
    EXPECT_EQ(std::string(id.bytes.begin() + 4, id.bytes.begin() + 8), "G1CH");
    const device::DUID duid = id.Duid();
    EXPECT_EQ(duid.w[1] & 0xFF, std::uint32_t('G')); // the prefix's first character is the lowest byte
    // The time is packed into w[2] from the lowest bit up: second at bit 0, minute at 6, hour at
    // 12, day at 17, month at 23.
    EXPECT_EQ(duid.w[2] & 0x3F, 59u);                // second 60 is kept as 59
    EXPECT_EQ(duid.w[2] >> 6 & 0x3F, 59u);
    EXPECT_EQ(duid.w[2] >> 12 & 0x1F, 23u);
    EXPECT_EQ(duid.w[2] >> 17 & 0x3F, 29u);
    EXPECT_EQ(duid.w[2] >> 23 & 0x1F, 2u);
    // The year is counted one lower and cut to five bits: 2024 gives 2023 % 32 = 7.
    EXPECT_EQ(duid.w[3] & 0x1F, 2023u % 32);
    EXPECT_EQ(id.HostWord(), 0x2C3D4E5Fu); // the third to sixth byte of the first non-zero MAC
    EXPECT_TRUE(rack::IsDUID(duid));
    EXPECT_FALSE(rack::IsDUID(device::DUID()));

    // The prefix takes four bytes whatever its length: a shorter one is filled with zero bytes, a
    // longer one is cut. The expected strings are built with an explicit length, since a plain
    // literal would end at its first zero byte.
    const struct {
        const char* prefix;
        std::string bytes;
    } prefixes[] = {{"AB", std::string("AB\0\0", 4)}, {"ABCDEF", "ABCD"}, {"", std::string(4, '\0')}};
    for (const auto& p : prefixes) {
        generator.GenerateDUID(&id, p.prefix);
        EXPECT_EQ(std::string(id.bytes.begin() + 4, id.bytes.begin() + 8), p.bytes) << p.prefix;
    }
    EXPECT_EQ(generator.GenerateDUID(nullptr, "G1CH"), -1);
    EXPECT_EQ(generator.GenerateDUID(&id, nullptr), -1);
}

// Both generators draw from one clock, so in the same millisecond it is the host word, 0x22334455
// or 0x22334456, that has to keep their records apart.
TEST(UniqueIdGeneratorTest, WaitsForTheNextMillisecondAndStaysUniqueOnTwoPcs)
{
    FakeAdapters first, second;
    first.adapters = {WithMac("00:11:22:33:44:55")};
    second.adapters = {WithMac("00:11:22:33:44:56")};
    FakeClock clock;
    rack::UniqueIdGenerator a(first, clock), b(second, clock);
    // Sets drop duplicates, so a repeated record shows as a size below the number of draws: 2 x
    // 10000 records of 20 bytes. The four-word DUIDs are compared within generator a only.
    std::set<std::array<std::uint8_t, 20>> records;
    std::set<std::array<std::uint32_t, 4>> idsOfA;
    for (int i = 0; i < 10000; ++i) {
        rack::GeneratedId x, y;
        ASSERT_EQ(a.GenerateDUID(&x, "G1CH"), 0);
        ASSERT_EQ(b.GenerateDUID(&y, "G1CH"), 0);
        records.insert(x.bytes);
        records.insert(y.bytes);
        const device::DUID duid = x.Duid();
        idsOfA.insert({duid.w[0], duid.w[1], duid.w[2], duid.w[3]});
        EXPECT_EQ(x.HostWord(), 0x22334455u);
        EXPECT_EQ(y.HostWord(), 0x22334456u);
    }
    EXPECT_EQ(records.size(), 20000u);
    EXPECT_EQ(idsOfA.size(), 10000u);
    EXPECT_GT(clock.sleeps, 0); // two draws in one millisecond waited
    EXPECT_EQ(first.reads, 1); // the host word is read once and kept
}

TEST(UniqueIdGeneratorTest, WithoutAnAdapterTheHostWordIsZeroAndLookedForAgain)
{
    FakeAdapters none;
    // None of these gives a host word: an empty address, an all-zero one and one of three bytes.
    none.adapters = {WithMac(""), WithMac("00:00:00:00:00:00"), WithMac("01:02:03")};
    FakeClock clock;
    rack::UniqueIdGenerator generator(none, clock);
    rack::GeneratedId id;
    generator.GenerateDUID(&id, "G4CH");
    generator.GenerateDUID(&id, "G4CH");
    EXPECT_EQ(id.HostWord(), 0u);
    EXPECT_GE(none.reads, 2); // every fill looks again while there is none
}

TEST(UniqueIdGeneratorTest, AdaptersAreNamedAndAddressedAsTheSystemWrites)
{
    // The number alone does not decide the text: type 6 is wireless or Ethernet depending on the
    // adapter's description. A number without a name of its own, here 999, becomes OTHER.
    EXPECT_EQ(platform::InterfaceTypeText(6, "Intel(R) Wireless-AC 9560"), "IEEE80211");
    EXPECT_EQ(platform::InterfaceTypeText(6, "Ethernet adapter"), "ETHERNET");
    EXPECT_EQ(platform::InterfaceTypeText(24, "lo"), "SOFTWARE_LOOPBACK");
    EXPECT_EQ(platform::InterfaceTypeText(131, "tun0"), "TUNNEL");
    EXPECT_EQ(platform::InterfaceTypeText(999, "x"), "OTHER");
    const std::uint8_t v4[4] = {192, 168, 10, 20};
    EXPECT_EQ(platform::FormatIPv4(v4), "192.168.10.20");
    // One run of zero groups is shortened to "::". The longest run wins, as in the last row with
    // runs of one and three; of equal runs, as in the first row, the first wins. An IPv4 address
    // in the last four bytes is written with dots, yet "::1" and "::" stay in hexadecimal.
    const struct {
        std::array<std::uint8_t, 16> bytes;
        const char* text;
    } v6[] = {
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:db8::1:0:0:1"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1}, "::ffff:192.0.2.1"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 0, 2, 1}, "::192.0.2.1"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {{}, "::"},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x1b, 0x21, 0xff, 0xfe, 0x3a, 0x0c, 0x0d}, "fe80::21b:21ff:fe3a:c0d"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, "2001:db8:1:1:1:1:1:1"},
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8:0:1::1"},
    };
    for (const auto& c : v6)
        EXPECT_EQ(platform::FormatIPv6(c.bytes.data()), c.text);
    const std::uint8_t mac[8] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
    // Only the first six of the eight bytes are written.
    EXPECT_EQ(platform::MacText(mac, 8), "DE:AD:BE:EF:00:01");
    // The host's own list reads without a failure (the loopback adapter at least).
    const auto adapters = platform::SystemAdapters().EnumAdapters();
    // Reads the machine the test runs on, so it needs a loopback adapter there.
    EXPECT_TRUE(std::any_of(adapters.begin(), adapters.end(),
                            [](const AdapterRecord& r) { return r.type == "SOFTWARE_LOOPBACK"; }));
}

} // namespace

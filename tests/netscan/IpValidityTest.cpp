// Which maker devices the system can reach, which addresses a user may give a device, and which
// module members may be re-addressed on their own.

#include "netscan/AdapterTable.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/IpValidity.h"
#include "netscan/NetscanConstants.h"

#include <gtest/gtest.h>

namespace {

// The maker flag only picks the Device value; CheckAddresses judges maker rows alone, so a row
// made with false stands for another host occupying its address.
netscan::NetDeviceRecord ValidityRecord(const std::string& ip, const std::string& mac, bool maker = true)
{
    netscan::NetDeviceRecord record;
    record.Ip = ip;
    record.Mac = mac;
    record.Device = maker ? netscan::kMakerDevice : netscan::kOtherDevice;
    return record;
}

// Of the three adapter rows, the 192.168.10 and 192.168.11 subnets count from the start, while the
// 10.1 subnet does not until a test selects row 2. The device table starts empty.
class IpValidityTest : public ::testing::Test {
protected:
    IpValidityTest()
    {
        adapters.Fill({"11,192.168.10.5,255.255.255.0,dynamic primary IP", "12,192.168.11.5,255.255.255.0,primary IP",
                       "3,10.1.2.3,255.255.0.0,primary IP"},
                      netscan::AdapterTable::Kind::View);
        // The dynamic primary row counts unchecked; the checked row counts too.
        adapters.SetSelected(0, false);
        adapters.SetSelected(1, true);
    }
    // The lookup result is dereferenced at once, so the MAC must belong to a row still in the
    // table.
    std::string VerdictOf(const std::string& mac) const { return devices.RowByMac(mac)->validity; }

    netscan::AdapterTable adapters;
    netscan::DeviceTable devices{[] { return 1; }};
};

TEST_F(IpValidityTest, SubnetsAndDuplicatesDecideEveryMakerRow)
{
    struct Case {
        const char* ip;
        const char* mac;
        bool maker;
        const char* verdict;
    };
    const Case cases[] = {
        {"192.168.10.20", "02B4E9000001", true, "Valid"},   // unchecked "dynamic primary IP" adapter
        {"192.168.11.20", "02B4E9000002", true, "Valid"},   // checked adapter
        {"10.1.2.9", "02B4E9000003", true, "Invalid"},      // unchecked primary adapter
        {"172.16.0.9", "02B4E9000004", true, "Invalid"},    // no adapter
        {"192.168.10.30", "02B4E9000005", true, "Invalid"}, // two maker devices share it
        {"192.168.10.30", "02B4E9000006", true, "Invalid"},
        {"192.168.10.40", "02B4E9000007", true, "Invalid"}, // another host uses it
        {"192.168.10.40", "aabbccddeeff", false, ""},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(devices.AddOrUpdateDevice(ValidityRecord(c.ip, c.mac, c.maker)));
    EXPECT_EQ(netscan::CheckAddresses(devices, adapters, false), 5);
    for (const Case& c : cases)
        EXPECT_EQ(VerdictOf(c.mac), c.verdict) << c.ip << " " << c.mac;

    // Checking the primary adapter takes its subnet in; a host leaving frees its address.
    adapters.SetSelected(2, true);
    devices.RemoveForeignRows({"192.168.11."});
    EXPECT_EQ(netscan::CheckAddresses(devices, adapters, false), 3);
    EXPECT_EQ(VerdictOf("02B4E9000003"), "Valid");
    EXPECT_EQ(VerdictOf("02B4E9000007"), "Valid");
}

TEST_F(IpValidityTest, NoAdapterMakesEveryMakerRowInvalid)
{
    netscan::AdapterTable none;
    none.Fill({}, netscan::AdapterTable::Kind::View);
    // This address is valid with the fixture's adapters, so the verdict here comes from the empty
    // adapter table alone.
    devices.AddOrUpdateDevice(ValidityRecord("192.168.10.20", "02B4E9000001"));
    EXPECT_EQ(netscan::CheckAddresses(devices, none, false), 1);
    devices.Clear();
    EXPECT_EQ(netscan::CheckAddresses(devices, none, false), 0);
}

// Under the loopback switch the devices answer on loopback, which no adapter row lists: its subnet
// counts as the PC's own there, and only there. Duplicates stay invalid.
TEST_F(IpValidityTest, LoopbackSubnetIsThePcsOwnUnderTheLoopbackSwitch)
{
    struct Case {
        const char* ip;
        const char* mac;
        const char* verdictOff;
        const char* verdictOn;
    };
    const Case cases[] = {
        {"127.0.11.12", "02B4E9000001", "Invalid", "Valid"},
        {"127.0.0.1", "02B4E9000002", "Invalid", "Valid"},
        {"127.0.11.14", "02B4E9000003", "Invalid", "Invalid"}, // two devices share it
        {"127.0.11.14", "02B4E9000004", "Invalid", "Invalid"},
        {"192.168.10.20", "02B4E9000005", "Valid", "Valid"}, // the adapters still count
        {"172.16.0.9", "02B4E9000006", "Invalid", "Invalid"},
        {"128.0.11.12", "02B4E9000007", "Invalid", "Invalid"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(devices.AddOrUpdateDevice(ValidityRecord(c.ip, c.mac)));
    // Both passes run over the same rows, so the second must overwrite the verdicts left by the
    // first.
    for (const bool loopbackOnly : {false, true}) {
        const int invalid = netscan::CheckAddresses(devices, adapters, loopbackOnly);
        // The table itself gives the expected count: six invalid rows with the switch off, four
        // with it on.
        int expected = 0;
        for (const Case& c : cases) {
            const std::string verdict = loopbackOnly ? c.verdictOn : c.verdictOff;
            expected += verdict == "Invalid" ? 1 : 0;
            EXPECT_EQ(VerdictOf(c.mac), verdict) << c.ip << " loopbackOnly " << loopbackOnly;
        }
        EXPECT_EQ(invalid, expected) << "loopbackOnly " << loopbackOnly;
    }
}

TEST(IpValidityNewAddress, FormatAndAssignableAddresses)
{
    using V = netscan::NewAddress;
    struct Case {
        const char* typed;
        bool loopbackOnly;
        V::Verdict verdict;
        const char* text;
    };
    // Leading zeros are read as decimal, so 010 gives 10 and not octal 8. A well-formed address
    // that is refused still comes back in text; only a wrong format leaves it empty.
    const Case cases[] = {
        {"192.168.10.7", false, V::Accepted, "192.168.10.7"},
        {"192.168.010.007", false, V::Accepted, "192.168.10.7"},
        {"192..168.10.7", false, V::Accepted, "192.168.10.7"}, // empty parts are dropped
        {"192.168.10", false, V::WrongFormat, ""},
        {"192.168.10.256", false, V::WrongFormat, ""},
        {"192.168.10.7.1", false, V::WrongFormat, ""},
        {"", false, V::WrongFormat, ""},
        {"0.0.0.0", false, V::NotAssignable, "0.0.0.0"},
        {"0.1.2.3", false, V::NotAssignable, "0.1.2.3"},
        {"255.255.255.255", false, V::NotAssignable, "255.255.255.255"},
        {"127.0.0.5", false, V::NotAssignable, "127.0.0.5"},
        {"224.0.0.1", false, V::NotAssignable, "224.0.0.1"},
        {"239.255.255.250", false, V::NotAssignable, "239.255.255.250"},
        {"240.0.0.1", false, V::Accepted, "240.0.0.1"},
        {"127.0.30.5", true, V::Accepted, "127.0.30.5"},
        {"192.168.10.7", true, V::NotAssignable, "192.168.10.7"}, // the loopback switch keeps it home
    };
    for (const Case& c : cases) {
        const V result = netscan::CheckNewAddress(c.typed, c.loopbackOnly);
        EXPECT_EQ(result.verdict, c.verdict) << c.typed;
        EXPECT_EQ(result.text, c.text) << c.typed;
    }
    // The extra parentheses keep the commas of the array type and its values from splitting the
    // macro's arguments.
    EXPECT_EQ(netscan::CheckNewAddress("10.0.0.5", false).parts, (std::array<int, 4>{10, 0, 0, 5}));
}

TEST(IpValidityModules, MastersAreAskedSlavesOnlyInManufacturerDebugMode)
{
    using S = netscan::SingleChangeStep;
    struct Case {
        const char* module;
        bool manufacturerDebug;
        S step;
        bool onItsOwn;
    };
    // Only Refuse goes with false in the last column; AskMaster still counts as allowed. The debug
    // flag alters the Slave rows alone, and an empty module behaves like Single.
    const Case cases[] = {
        {"Single", false, S::Proceed, true}, {"Single", true, S::Proceed, true},
        {"Master", false, S::AskMaster, true}, {"Master", true, S::AskMaster, true},
        {"Slave", false, S::Refuse, false}, {"Slave", true, S::Proceed, true},
        {"", false, S::Proceed, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(netscan::SingleChangeRule(c.module, c.manufacturerDebug), c.step) << c.module << c.manufacturerDebug;
        EXPECT_EQ(netscan::MayChangeOnItsOwn(c.module, c.manufacturerDebug), c.onItsOwn) << c.module;
    }
}

} // namespace

/*
 * Checks the records that describe a device and its connection: how a connection is set and
 * printed, which defaults mark a value as unset, and what survives copying or conversion. The
 * parsing helpers are fed both good and odd input, and where input is rejected the tests also
 * check that the earlier contents are left as they were.
 */
#include "device/ConnString.h"
#include "device/DeviceInfo.h"
#include "device/NewBar_Group.h"

#include <gtest/gtest.h>

using namespace device;

TEST(ConnStringTest, DefaultIsNotSet)
{
    const ConnString con;
    EXPECT_EQ(con.Kind, ConNotSet);
    EXPECT_EQ(con.Text, "Con not set");
    EXPECT_EQ(con.GetAddress(), "Con not set");
}

TEST(ConnStringTest, EthernetNeedsExactlyFourNumbers)
{
    // Each wrong count, including none at all, is tried on a connection already set to COM, so a
    // rejected call that had changed the kind, text or number would be noticed.
    for (const std::vector<int>& parts : {std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 3, 4, 5}, std::vector<int>{}}) {
        ConnString con;
        con.Com(3, 12);
        EXPECT_EQ(con.Ethernet(parts), -1);
        EXPECT_EQ(con.Kind, ConCom);
        EXPECT_EQ(con.Text, "COM:3_12");
        EXPECT_EQ(con.Ip, 12u);
    }
    ConnString con;
    // Set before Ethernet() to show that the call replaces the address but keeps the six MAC
    // bytes.
    con.Mac = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(con.Ethernet({192, 168, 10, 17}), 0);
    EXPECT_EQ(con.Kind, ConEthernet);
    EXPECT_EQ(con.Text, "ETHER:192.168.10.17");
    EXPECT_EQ(con.Ip >> 24, 192u);
    EXPECT_EQ(con.Ip & 0xFF, 17u);
    // For Ethernet the address is the text without its "ETHER:" prefix, while a COM connection
    // gives its whole text.
    EXPECT_EQ(con.GetAddress(), "192.168.10.17");
    EXPECT_EQ(con.Mac.size(), 6u);
}

TEST(ConnStringTest, ComConnection)
{
    ConnString con;
    EXPECT_EQ(con.Com(3, 12), 0);
    EXPECT_EQ(con.Text, "COM:3_12");
    EXPECT_EQ(con.ComPort, 3);
    EXPECT_EQ(con.Ip, 12u);
    EXPECT_EQ(con.Kind, ConCom);
    EXPECT_EQ(con.GetAddress(), "COM:3_12");
    // IpToString() prints the four bytes of Ip whatever the kind, so the COM number 12 comes out
    // as 0.0.0.12.
    EXPECT_EQ(con.IpToString(), "0.0.0.12");
}

TEST(DeviceInfoTest, DefaultsAndCopy)
{
    const DeviceInfo blank;
    EXPECT_EQ(blank.Serial, -1);
    EXPECT_EQ(blank.devid, -1);
    EXPECT_EQ(blank.Type, 0);
    EXPECT_EQ(blank.Kennung, 0);

    DeviceInfo source;
    source.UserName = "Stage left";
    source.Serial = 4711;
    source.Con.Mac = {0, 1, 2, 3, 4, 5};
    source.Con.Ethernet({10, 0, 0, 2});
    // Built first and assigned afterwards, so this runs the assignment operator and not the copy
    // constructor.
    DeviceInfo target;
    target = source;
    EXPECT_EQ(target.UserName, "Stage left");
    EXPECT_EQ(target.Serial, 4711);
    EXPECT_EQ(target.Con.Mac, source.Con.Mac);
    EXPECT_EQ(target.Con.Text, "ETHER:10.0.0.2");
}

TEST(DeviceInfoTest, FromNewBarGroup)
{
    NewBar_Group request;
    request.Type = 101;
    request.devid = 7;
    request.UserName = "Amp";
    request.DevName = "NV-A404";
    request.Ints = {1, 2};
    const NewBar_Group copy(request);
    EXPECT_EQ(copy.Ints, request.Ints);
    // The request never sets Duid, so this value comes from the class itself and not from the
    // test's data.
    EXPECT_EQ(copy.Duid[0], 0xFFFFFFFFu);
    const DeviceInfo info(copy);
    EXPECT_EQ(info.Type, 101);
    EXPECT_EQ(info.devid, 7);
    EXPECT_EQ(info.UserName, "Amp");
    EXPECT_EQ(info.DevName, "NV-A404");
    EXPECT_EQ(info.Serial, -1);
}

TEST(DeviceInfoTest, LibraryNameSplitsTrailingVersion)
{
    struct Row {
        std::string text;
        std::string name;
        int version;
    };
    // The last row needs the explicit length 10 to keep its embedded zero: the name ends there,
    // "junk" is ignored, and "05" reads as 5. A name without digits gives version 0, replacing the
    // -1 set below.
    for (const Row& row : {Row{"Touring12", "Touring", 12}, Row{"Touring7", "Touring", 7},
                           Row{"Touring", "Touring", 0}, Row{std::string("Lib05\0junk", 10), "Lib", 5}}) {
        std::string name;
        int32_t version = -1;
        DeviceInfo::SplitLibraryName(std::vector<char>(row.text.begin(), row.text.end()), name, version);
        EXPECT_EQ(name, row.name) << row.text;
        EXPECT_EQ(version, row.version) << row.text;
    }
}

TEST(DeviceInfoTest, MacFromTwoWords)
{
    // Braces make this a single byte of value 9, not nine bytes; it must still be there after the
    // three-word input is refused.
    std::vector<uint8_t> mac{9};
    EXPECT_FALSE(DeviceInfo::MacFromWords({1, 2, 3}, mac));
    EXPECT_EQ(mac, std::vector<uint8_t>{9});
    // Bytes are taken from the high end: the first word gives 00 11 22 33, the second only its
    // upper half, 44 55, and its FFFF is dropped.
    EXPECT_TRUE(DeviceInfo::MacFromWords({0x00112233, int32_t(0x4455FFFF)}, mac));
    EXPECT_EQ(mac, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
}

TEST(DeviceInfoTest, DumpLines)
{
    DeviceInfo info;
    info.LibName = "Touring";
    info.Version = 3;
    const std::string text = info.ToString();
    // Searching for whole lines with their newline pins each value's end, yet leaves the order and
    // the other lines of the dump free.
    EXPECT_NE(text.find("LibName: Touring Version=3\n"), std::string::npos);
    EXPECT_NE(text.find("Serial: -1\n"), std::string::npos);
    EXPECT_NE(text.find("Con: Con not set\n"), std::string::npos);
}

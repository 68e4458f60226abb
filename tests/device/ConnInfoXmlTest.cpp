// The serial number and connection a device keeps in its system file element: written only when
// the record holds them, read back into the record, unreadable parts left as they were.

#include "device/ConnInfoXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

TEST(ConnInfoXmlTest, ConnectionTextsReadBackOrChangeNothing)
{
    // The refused texts lack a part, have a number above 255 or have a letter for the port. Their
    // expected values are those of a new ConnString, so nothing may be written before the whole
    // text is understood.
    const struct {
        const char* text;
        bool read;
        int kind;
        uint32_t ip;
        int port;
    } rows[] = {
        {"ETHER:10.1.2.3", true, device::ConEthernet, 0x0A010203u, 0},
        {"COM:3_12", true, device::ConCom, 12, 3},
        {"ETHER:10.1.2", false, device::ConNotSet, 0, 0},
        {"ETHER:10.1.2.300", false, device::ConNotSet, 0, 0},
        {"COM:3", false, device::ConNotSet, 0, 0},
        {"COM:a_1", false, device::ConNotSet, 0, 0},
        {"Con not set", false, device::ConNotSet, 0, 0},
    };
    for (const auto& row : rows) {
        device::ConnString con;
        EXPECT_EQ(device::ConnectionFromText(row.text, con), row.read) << row.text;
        EXPECT_EQ(con.Kind, row.kind) << row.text;
        EXPECT_EQ(con.Ip, row.ip) << row.text;
        EXPECT_EQ(con.ComPort, row.port) << row.text;
        if (row.read) {
            EXPECT_EQ(con.Text, row.text);
        }
    }
}

TEST(ConnInfoXmlTest, RecordsWriteOnlyWhatTheyHoldAndReadBack)
{
    device::DeviceInfo plain;
    EXPECT_EQ(device::ConnInfoXml(plain), "") << "a record without serial and connection writes nothing";

    device::DeviceInfo set;
    set.Serial = 4711;
    set.Con.Ethernet({192, 168, 10, 17});
    const std::string xml = device::ConnInfoXml(set);
    EXPECT_EQ(xml, "<conninfo serial=\"4711\" connection=\"ETHER:192.168.10.17\"/>");
    pugi::xml_document document;
    // ReadConnInfo looks for the element below the node it is given, so the text needs a parent.
    ASSERT_TRUE(document.load_string(("<device>" + xml + "</device>").c_str()));
    device::DeviceInfo read;
    device::ReadConnInfo(document.child("device"), read);
    EXPECT_EQ(read.Serial, 4711);
    EXPECT_EQ(read.Con.Text, "ETHER:192.168.10.17");
    EXPECT_EQ(read.Con.Ip, 0xC0A80A11u);

    // Unreadable parts leave their fields alone.
    ASSERT_TRUE(document.load_string("<device><conninfo serial=\"12x\" connection=\"ETHER:1\"/></device>"));
    device::DeviceInfo damaged;
    device::ReadConnInfo(document.child("device"), damaged);
    // A serial of "12x" is not read as 12: the field keeps the -1 of a new record.
    EXPECT_EQ(damaged.Serial, -1);
    EXPECT_EQ(damaged.Con.Kind, device::ConNotSet);
}

} // namespace

#include "comm/PingList.h"

#include <gtest/gtest.h>

namespace {

comm::PingListEntry entry(const std::string& mac, const std::string& ip, const std::string& name, int port = 3000,
                          int master = 0)
{
    comm::PingListEntry e;
    e.mac = mac;
    e.ip = ip;
    e.name = name;
    e.port = port;
    e.masterNumber = master;
    e.moduleRole = master ? comm::ModuleMaster : comm::ModuleSingle;
    e.ttl = 10000;
    return e;
}

TEST(PingListTest, RefreshKeepsFirstModuleDataAndFollowsAddressAndName)
{
    comm::PingList list(15000, 8);
    EXPECT_TRUE(list.Update(entry("001122334455", "10.0.0.2", "A", 3000, 5)));
    EXPECT_TRUE(list.Update(entry("001122334455", "10.0.0.9", "B", 3001, 0)));
    EXPECT_FALSE(list.Update(entry("", "10.0.0.3", "C")));
    ASSERT_EQ(list.Size(), 1u);
    comm::PingListEntry out;
    ASSERT_TRUE(list.At(0, out));
    EXPECT_EQ(out.ip, "10.0.0.9");
    EXPECT_EQ(out.name, "B");
    EXPECT_EQ(out.port, 3000);
    EXPECT_EQ(out.masterNumber, 5);
    EXPECT_EQ(out.ttl, 15000);
}

TEST(PingListTest, AtOutsideTheListLeavesOutUnchanged)
{
    comm::PingList list(15000, 8);
    list.Update(entry("001122334455", "10.0.0.2", "A"));
    comm::PingListEntry out = entry("FFFFFFFFFFFF", "1.1.1.1", "keep");
    const comm::PingListEntry before = out;
    for (int index : {-1, 1, 1000})
        EXPECT_FALSE(list.At(index, out)) << index;
    EXPECT_EQ(out, before);
}

TEST(PingListTest, AgeingRemovesAnEntryOnTheLastStepOfItsLife)
{
    comm::PingList list(3000, 8);
    list.Update(entry("001122334455", "10.0.0.2", "old"));
    list.Age(1000);
    list.Update(entry("00112233445A", "10.0.0.3", "young"));
    list.Age(1000);
    EXPECT_EQ(list.Size(), 2u);
    list.Age(1000);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Copy()[0].name, "young");
    list.Age(1000);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(PingListTest, AFullListRefreshesKnownDevicesButTakesNoNewOnes)
{
    comm::PingList list(15000, 2);
    EXPECT_TRUE(list.Update(entry("000000000001", "10.0.0.1", "A")));
    EXPECT_TRUE(list.Update(entry("000000000002", "10.0.0.2", "B")));
    EXPECT_FALSE(list.Update(entry("000000000003", "10.0.0.3", "C")));
    EXPECT_TRUE(list.Update(entry("000000000001", "10.0.0.7", "A")));
    EXPECT_EQ(list.Size(), 2u);
}

} // namespace

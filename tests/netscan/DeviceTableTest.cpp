/*
 * Checks how a DeviceTable takes in records from discovery replies and from the address sweep, and
 * what it shows afterwards. Records go in through AddOrUpdateDevice, keyed by MAC, and the
 * expectations read them back as a snapshot from Rows or through a search. The fixture's Add
 * helper also refreshes the table, which settles derived values such as the row colours. Later
 * tests cover what changes existing rows: filtering, selection, ageing, change outcomes, scan
 * results and the row limit.
 */
#include "netscan/DeviceTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using netscan::DeviceTable;
using netscan::NetDeviceRecord;
using netscan::Rgb;

// The counter runs on from one fixture's table to the next, so the random colours depend on which
// tests ran before. Expectations have to compare with RandomColourTable() and not with literal
// colours.
int Counting()
{
    static int value = 0; // deterministic values for the random colour table
    return value += 7;
}

NetDeviceRecord Maker(const std::string& ip, const std::string& mac, int module = 0)
{
    NetDeviceRecord record;
    record.Ip = ip;
    record.Name = "dev-" + mac;
    record.Device = netscan::kMakerDevice;
    record.Mac = mac;
    record.Port = 3001;
    record.ModuleType = module;
    return record;
}

NetDeviceRecord Host(const std::string& ip, const std::string& mac, int time = 3)
{
    NetDeviceRecord record;
    record.Ip = ip;
    record.Name = "---";
    record.Device = netscan::kOtherDevice;
    record.Mac = mac;
    record.Time = time;
    return record;
}

class DeviceTableTest : public ::testing::Test {
protected:
    void Add(const NetDeviceRecord& record)
    {
        table.AddOrUpdateDevice(record);
        table.RefreshTable();
    }
    DeviceTable table{Counting};
};

// The shortest MAC taken is pinned between "abcd", dropped, and "abcde", kept. The 02B4E9 prefix
// is matched in either letter case, and it bars a record marked as another host but not one from
// Maker.
TEST_F(DeviceTableTest, RecordsWithoutUsableMacOrMakerMacFromTheSweepAreDropped)
{
    EXPECT_FALSE(table.AddOrUpdateDevice(Host("10.0.0.1", "0")));
    EXPECT_FALSE(table.AddOrUpdateDevice(Host("10.0.0.1", "abcd")));
    EXPECT_FALSE(table.AddOrUpdateDevice(Host("10.0.0.2", "02B4E9000001")));
    EXPECT_FALSE(table.AddOrUpdateDevice(Host("10.0.0.3", "02b4e9000002")));
    EXPECT_TRUE(table.AddOrUpdateDevice(Maker("10.0.0.4", "02B4E9000003")));
    EXPECT_TRUE(table.AddOrUpdateDevice(Host("10.0.0.5", "abcde")));
    EXPECT_EQ(table.Size(), 2u);
}

TEST_F(DeviceTableTest, SameMacUpdatesTheRowAndTracksTimes)
{
    // Times 5, 2 and 8 for one MAC leave time 8, maxTime 8 and minTime 2. The address follows the
    // latest record, and the row stays at its index.
    Add(Host("10.0.0.1", "aabbccddeeff", 5));
    Add(Host("10.0.0.9", "aabbccddeeff", 2));
    Add(Host("10.0.0.9", "aabbccddeeff", 8));
    Add(Maker("10.0.0.2", "02B4E9000001", 1));
    Add(Maker("10.0.0.2", "02B4E9000001", 2));
    const auto rows = table.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ip, "10.0.0.9");
    EXPECT_EQ(rows[0].time, 8);
    EXPECT_EQ(rows[0].maxTime, 8);
    EXPECT_EQ(rows[0].minTime, 2);
    EXPECT_EQ(rows[0].timeout, netscan::kRefreshedRowLife);
    EXPECT_EQ(rows[1].module, "Slave");
    EXPECT_EQ(rows[1].maxTime, 0);
    EXPECT_EQ(rows[1].minTime, 0);
    EXPECT_FALSE(rows[1].selectEnabled);
    EXPECT_EQ(netscan::ModuleTypeText(7), "");
}

TEST_F(DeviceTableTest, DuplicateAddressSetsShareOneColourEach)
{
    Add(Maker("10.0.0.1", "02B4E9000001"));
    Add(Maker("10.0.0.7", "02B4E9000002"));
    Add(Maker("10.0.0.1", "02B4E9000003"));
    Add(Host("10.0.0.9", "aaaaaaaaaaa1"));
    Add(Host("10.0.0.7", "aaaaaaaaaaa2"));
    Add(Host("10.0.0.1", "aaaaaaaaaaa3"));
    // Colour indexes run over the rows that share an address: rows 0, 1, 2, 4 and 5 take 0, 1, 2,
    // 3 and 4, and the unique row 3 takes none. Counting restarts at each refresh, or the six
    // refreshes made by Add would have pushed the indexes higher.
    const auto rows = table.Rows();
    // Colours are taken in table order by every member; a set keeps its last member's colour.
    EXPECT_EQ(rows[0].background, netscan::kFixedColours[4]);
    EXPECT_EQ(rows[2].background, netscan::kFixedColours[4]);
    EXPECT_EQ(rows[5].background, netscan::kFixedColours[4]);
    EXPECT_EQ(rows[1].background, netscan::kFixedColours[3]);
    EXPECT_EQ(rows[4].background, netscan::kFixedColours[3]);
    EXPECT_EQ(rows[3].background, netscan::kUniqueRowColour);
    EXPECT_EQ(table.CountRowsWithIp("10.0.0.1"), 3);
    EXPECT_EQ(table.FindRowByIp("10.0.0.7"), 1);
    EXPECT_EQ(table.FindRowByMac("aaaaaaaaaaa2"), 4);
    // The MAC search respects letter case, unlike the check of the maker's prefix.
    EXPECT_EQ(table.FindRowByMac("AAAAAAAAAAA2"), -1);
}

TEST_F(DeviceTableTest, ColourIndexStaysInsideItsTablesForManyDuplicates)
{
    for (int i = 0; i < 100; ++i)
        table.AddOrUpdateDevice(Host("10.0.0." + std::to_string(i / 2), "aaaaaaaa" + std::to_string(1000 + i)));
    table.RefreshTable();
    const std::set<std::tuple<int, int, int>> allowed = [&] {
        std::set<std::tuple<int, int, int>> colours;
        for (const Rgb& c : netscan::kFixedColours)
            colours.emplace(c.r, c.g, c.b);
        for (const Rgb& c : table.RandomColourTable())
            colours.emplace(c.r, c.g, c.b);
        return colours;
    }();
    for (const auto& row : table.Rows())
        EXPECT_TRUE(allowed.count({row.background.r, row.background.g, row.background.b})) << row.ip;
    // The random table has 30 entries and the index wraps round it: 30 gives entry 0, and 75 gives
    // 75 - 2 * 30 = 15.
    EXPECT_EQ(table.DuplicateColour(14), table.RandomColourTable()[14]);
    EXPECT_EQ(table.DuplicateColour(30), table.RandomColourTable()[0]);
    EXPECT_EQ(table.DuplicateColour(75), table.RandomColourTable()[15]);
}

TEST(DeviceTableColours, RandomTableFromRandomValues)
{
    int calls = 0;
    const DeviceTable table([&] { return calls++ == 0 ? 509 : 0; });
    // (509 mod 255 + 255) / 1.5 = 339.33 -> 339 -> low byte 83; (0 + 255) / 1.5 = 170.
    EXPECT_EQ(table.RandomColourTable()[0], (Rgb{83, 170, 170}));
    EXPECT_EQ(calls, 90);
}

TEST_F(DeviceTableTest, FilterHidesOtherHostsAndRenumbers)
{
    Add(Host("10.0.0.1", "aaaaaaaaaaa1"));
    Add(Maker("10.0.0.2", "02B4E9000001"));
    Add(Host("10.0.0.3", "aaaaaaaaaaa2"));
    Add(Maker("10.0.0.4", "02B4E9000002"));
    // Hidden rows stay in Rows() at their index, so index and number part: the makers at 1 and 3
    // are numbered 1 and 2.
    table.SetIncludeOther(false);
    auto rows = table.Rows();
    EXPECT_TRUE(rows[0].hidden && rows[2].hidden);
    EXPECT_EQ(rows[1].number, 1);
    EXPECT_EQ(rows[3].number, 2);
    table.SetIncludeOther(true);
    rows = table.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].hidden);
        EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1);
    }
}

TEST_F(DeviceTableTest, SelectAllReachesSlaveRowsButNotOtherHosts)
{
    Add(Maker("10.0.0.1", "02B4E9000001", 2));
    Add(Host("10.0.0.3", "aaaaaaaaaaa2"));
    Add(Maker("10.0.0.2", "02B4E9000002", 1));
    // selectEnabled does not limit SelectAll: the slave row at index 0 is selected although its
    // flag is off.
    table.SelectAll(true);
    auto rows = table.Rows();
    EXPECT_TRUE(rows[0].selected);
    EXPECT_FALSE(rows[0].selectEnabled);
    EXPECT_FALSE(rows[1].selected);
    EXPECT_TRUE(rows[2].selected);
    table.SelectAll(false);
    rows = table.Rows();
    EXPECT_FALSE(rows[0].selected || rows[2].selected);
}

TEST_F(DeviceTableTest, AgeingRemovesNewRowsAfterFivePassesAndRefreshedAfterFifteen)
{
    Add(Host("10.0.0.1", "aaaaaaaaaaa1"));   // once
    Add(Maker("10.0.0.2", "02B4E9000001"));  // refreshed below
    Add(Maker("10.0.0.2", "02B4E9000001"));
    int passes = 0;
    // The new row shows 5, 4, 3, 2 and 1 and goes on the fifth pass. The counter is not reset
    // between the loops, so the refreshed row, which started at 15, takes ten more.
    while (table.FindRowByMac("aaaaaaaaaaa1") >= 0) {
        EXPECT_EQ(table.Rows()[0].timeout, netscan::kNewRowLife - passes);
        table.AgeRows();
        ++passes;
    }
    EXPECT_EQ(passes, 5);
    while (table.FindRowByMac("02B4E9000001") >= 0) {
        table.AgeRows();
        ++passes;
    }
    EXPECT_EQ(passes, 15);
    EXPECT_FALSE(table.AgeRows()); // an empty table changes nothing
}

// A device's IP change outcome outlives its row: set while the row is gone, or held by the row
// when it ages out, it comes back with the row of the MAC.
TEST_F(DeviceTableTest, AnIpChangeOutcomeComesBackWithTheRowOfItsMac)
{
    EXPECT_FALSE(table.SetChangeStatus("02B4E9000001", netscan::kIpChanged, "10.0.0.9"));
    Add(Maker("10.0.0.9", "02B4E9000001"));
    EXPECT_EQ(table.RowByMac("02B4E9000001")->changeStatus, netscan::kIpChanged);

    Add(Maker("10.0.0.3", "02B4E9000002"));
    EXPECT_TRUE(table.SetChangeStatus("02B4E9000002", netscan::kIpNotConfirmed));
    while (table.FindRowByMac("02B4E9000002") >= 0)
        table.AgeRows();
    Add(Maker("10.0.0.3", "02B4E9000002"));
    EXPECT_EQ(table.RowByMac("02B4E9000002")->changeStatus, netscan::kIpNotConfirmed);

    table.Clear();
    EXPECT_FALSE(table.SetChangeStatus("02B4E9000003", netscan::kIpChanged));
    // The outcome just set has no row to sit in, so this second Clear has to drop it from where
    // outcomes wait for their row.
    table.Clear();
    Add(Maker("10.0.0.4", "02B4E9000003"));
    EXPECT_EQ(table.RowByMac("02B4E9000003")->changeStatus, "") << "a cleared table keeps nothing";
}

TEST_F(DeviceTableTest, ScanResultsKeepOnlyOtherHostsOfSelectedPrefixes)
{
    Add(Maker("192.168.5.2", "02B4E9000001"));
    Add(Host("192.168.5.9", "aaaaaaaaaaa1"));
    // The record with MAC "0" is dropped. The known MAC is updated in place before rows outside
    // the prefixes go, so it keeps index 1; the other order would remove it and add it again. The
    // maker row stays although its address is outside the prefix.
    table.AddScanResults({Host("192.168.10.3", "aaaaaaaaaaa2"), Host("192.168.10.4", "0"),
                          Host("192.168.10.4", "aaaaaaaaaaa1")},
                         {"192.168.10."});
    auto rows = table.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].ip, "192.168.10.4"); // moved into the prefix: kept
    EXPECT_EQ(rows[2].ip, "192.168.10.3");
    table.RemoveForeignRows({});
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_TRUE(table.Rows()[0].IsMaker());
}

// The answer has three values: 1 for another host, 0 for a maker device and 255 for an address
// without a row, so it must not be read as a bool.
TEST_F(DeviceTableTest, ForeignDeviceAnswer)
{
    Add(Host("10.0.0.1", "aaaaaaaaaaa1"));
    Add(Maker("10.0.0.1", "02B4E9000001"));
    Add(Maker("10.0.0.2", "02B4E9000002"));
    EXPECT_EQ(table.IsForeignDevice("10.0.0.1"), 1); // the first row with the address decides
    EXPECT_EQ(table.IsForeignDevice("10.0.0.2"), 0);
    EXPECT_EQ(table.IsForeignDevice("10.0.0.3"), 255);
}

TEST_F(DeviceTableTest, ForgedRepliesCannotGrowTheTableBeyondItsBound)
{
    // Each i gives a new MAC, so the last 50 records find the table full and add no row.
    for (std::size_t i = 0; i < netscan::kMaxDeviceRows + 50; ++i)
        table.AddOrUpdateDevice(Maker("10.0.0.1", "02B4E9" + std::to_string(100000 + i)));
    EXPECT_EQ(table.Size(), netscan::kMaxDeviceRows);
    // A known row is still refreshed when the table is full.
    EXPECT_TRUE(table.AddOrUpdateDevice(Maker("10.0.0.9", "02B4E9100000")));
    EXPECT_EQ(table.Rows()[0].ip, "10.0.0.9");
}

} // namespace

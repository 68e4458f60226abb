/*
 * Feeds adapter lines of the form "index,address,mask,type" to an AdapterTable and checks the rows
 * it derives from them. Fill decides which rows start out selected, depending on the table kind;
 * SetSelected and the two editor setters then change rows in place. SelectedPrefixes,
 * IsInAdapterSubnet and the scan ranges are read back afterwards, so each expectation depends on
 * the calls made before it.
 */
#include "netscan/AdapterTable.h"

#include <gtest/gtest.h>

namespace {

using netscan::AdapterTable;

TEST(AdapterTable, DynamicPrimaryClassCAdapterIsSelectedWithItsRange)
{
    AdapterTable table;
    table.Fill({"3,10.0.0.7,255.0.0.0,primary IP", "11,192.168.10.5,255.255.255.0,dynamic primary IP"},
               AdapterTable::Kind::View);
    const auto rows = table.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].selected);
    EXPECT_TRUE(rows[1].selected);
    EXPECT_EQ(rows[1].firstOctet + rows[1].setOctet + rows[1].rangeOctet, "192.168.10.");
    EXPECT_EQ(rows[1].hostRange, "1:255");
    EXPECT_EQ(rows[1].scanRange, "192.168.10.1 : 255");
    EXPECT_EQ(table.SelectedPrefixes(), std::vector<std::string>{"192.168.10."});
}

TEST(AdapterTable, FirstRowSelectedWhenNoneQualifies)
{
    AdapterTable view;
    view.Fill({"3,10.0.0.7,255.0.0.0,primary IP", "4,192.168.1.2,255.255.255.0,primary IP"},
              AdapterTable::Kind::View);
    EXPECT_EQ(view.SelectedPrefixes(), std::vector<std::string>{"10.0.0."});

    AdapterTable expert;
    // The same line would be selected in a View table; an Expert table starts with nothing
    // selected.
    expert.Fill({"11,192.168.10.5,255.255.255.0,dynamic primary IP"}, AdapterTable::Kind::Expert);
    EXPECT_TRUE(expert.SelectedPrefixes().empty());

    AdapterTable empty;
    empty.Fill({}, AdapterTable::Kind::View);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(AdapterTable, OpenMaskOctetsGetEditorsThatMoveTheRange)
{
    AdapterTable table;
    table.Fill({"1,10.1.2.3,255.255.0.0,primary IP", "2,10.1.2.3,255.0.0.0,primary IP",
                "3,192.168.4.4,255.255.255.0,primary IP"},
               AdapterTable::Kind::Expert);
    auto rows = table.Rows();
    EXPECT_FALSE(rows[0].setEditor);
    EXPECT_EQ(rows[0].rangeEditor, 0);
    EXPECT_EQ(rows[0].scanRange, "10.1.2.1 : 255"); // the adapter's own octets until edited
    EXPECT_EQ(rows[1].setEditor, 0);
    EXPECT_EQ(rows[1].rangeEditor, 0);
    EXPECT_FALSE(rows[2].setEditor || rows[2].rangeEditor);

    EXPECT_TRUE(table.SetRangeEditor(0, 7));
    EXPECT_TRUE(table.SetSetEditor(1, 9));
    EXPECT_FALSE(table.SetSetEditor(0, 5));    // no editor there
    EXPECT_FALSE(table.SetRangeEditor(2, 5));  // nor there
    EXPECT_FALSE(table.SetRangeEditor(1, 256)); // outside an octet
    // The rows fetched earlier are a copy and still hold the ranges from before the edits.
    rows = table.Rows();
    EXPECT_EQ(rows[0].scanRange, "10.1.7.1 : 255");
    // One edit switches the whole row to its editors: the second octet becomes 9 and the third
    // becomes the untouched editor's 0, not the adapter's own 2.
    EXPECT_EQ(rows[1].scanRange, "10.9.0.1 : 255");

    table.SetSelected(0, true);
    table.SetSelected(1, true);
    EXPECT_EQ(table.SelectedPrefixes(), (std::vector<std::string>{"10.1.7.", "10.9.0."}));
}

TEST(AdapterTable, SubnetTest)
{
    AdapterTable table;
    table.Fill({"1,192.168.10.5,255.255.0.0,dynamic primary IP", "2,192.168.11.5,255.255.255.0,primary IP",
                "3,10.0.0.1,255.255.255.0,primary IP"},
               AdapterTable::Kind::View);
    // All three selections are set explicitly, so the outcome does not depend on which row Fill
    // selected.
    table.SetSelected(0, false);
    table.SetSelected(1, true);
    table.SetSelected(2, false);
    const std::pair<const char*, bool> cases[] = {
        {"192.168.10.77", true},  // unselected, but a dynamic primary adapter
        {"192.168.11.3", true},   // selected adapter
        {"10.0.0.9", false},      // neither
        {"192.168.1.77", false},
    };
    for (const auto& [address, inside] : cases)
        EXPECT_EQ(table.IsInAdapterSubnet(address), inside) << address;
}

TEST(AdapterTable, ShortLinesGiveRowsWithoutRange)
{
    AdapterTable table;
    // The first line has three fields instead of four, the second an address of two octets. Both
    // keep their place as rows, so row indexes still match the input lines.
    table.Fill({"1,2,3", "4,10.0,255.0.0.0,primary IP"}, AdapterTable::Kind::View);
    ASSERT_EQ(table.Size(), 2u);
    EXPECT_TRUE(table.Rows()[0].address.empty());
    EXPECT_TRUE(table.SelectedPrefixes().empty()); // the selected first row has no range
    EXPECT_EQ(netscan::PrefixOf("192.168.10.1 : 255"), "192.168.10.");
    EXPECT_EQ(netscan::PrefixOf("10.0"), "");
}

} // namespace

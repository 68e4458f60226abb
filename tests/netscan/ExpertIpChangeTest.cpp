// The expert group change: the subnet chosen in the dialog's own adapter table, the selected rows
// it takes (slaves under the single change's rule) and the numbering from the chosen start.

#include "netscan/AdapterTable.h"
#include "netscan/ExpertAdapters.h"
#include "netscan/IpAddressPlan.h"
#include "netscan/NetscanConstants.h"

#include <gtest/gtest.h>

namespace {

class ExpertIpChangeTest : public ::testing::Test {
protected:
    ExpertIpChangeTest()
    {
        table.Fill({"11,192.168.10.5,255.255.255.0,dynamic primary IP", "3,10.0.0.2,255.0.0.0,primary IP"},
                   netscan::AdapterTable::Kind::Expert);
    }
    std::vector<bool> Checked() const
    {
        std::vector<bool> checked;
        for (const auto& row : table.Rows())
            checked.push_back(row.selected);
        return checked;
    }
    netscan::AdapterTable table;
};

TEST_F(ExpertIpChangeTest, OpensOnTheDynamicClassCAdapterAndKeepsOneRowChecked)
{
    EXPECT_EQ(netscan::PrepareExpertAdapters(table), "192.168.10.");
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false}));

    EXPECT_EQ(netscan::SelectExpertAdapter(table, 1, true), "10.0.0.");
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true}));
    // Editing the checked row's range moves the prefix at once.
    ASSERT_TRUE(table.SetSetEditor(1, 7));
    EXPECT_EQ(netscan::SelectExpertAdapter(table, 1, true), "10.7.0.");

    // Unchecking the only checked row checks the last "dynamic primary IP" row again.
    EXPECT_EQ(netscan::SelectExpertAdapter(table, 1, false), "192.168.10.");
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false}));
}

TEST_F(ExpertIpChangeTest, WithoutADynamicAdapterTheFirstRowAndWithoutRowsNoAdaptor)
{
    table.Fill({"3,10.0.0.2,255.0.0.0,primary IP", "4,172.16.1.2,255.255.0.0,primary IP"},
               netscan::AdapterTable::Kind::Expert);
    EXPECT_EQ(netscan::PrepareExpertAdapters(table), "10.0.0.");
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false}));
    EXPECT_EQ(netscan::SelectExpertAdapter(table, 0, false), "") << "no dynamic primary row to fall back on";

    table.Fill({}, netscan::AdapterTable::Kind::Expert);
    EXPECT_EQ(netscan::PrepareExpertAdapters(table), "");
}

TEST(ExpertIpChangeSelection, SlavesOnlyInManufacturerDebugModeAndNumberingFromTheStart)
{
    std::vector<netscan::DeviceRow> rows(7);
    const char* modules[] = {"Single", "Master", "Slave", "Single", "Single", "Single", "Single"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].ip = "10.0.0." + std::to_string(i + 1);
        rows[i].mac = "02B4E900000" + std::to_string(i);
        rows[i].device = netscan::kMakerDevice;
        rows[i].module = modules[i];
        rows[i].selected = i != 6;
    }
    rows[3].device = netscan::kOtherDevice; // other hosts are never taken

    const auto user = netscan::SelectedRowsForExpert(rows, false);
    EXPECT_EQ(user.rows, (std::vector<std::size_t>{0, 1, 4, 5}));
    EXPECT_EQ(user.slaves, 1);
    const auto debug = netscan::SelectedRowsForExpert(rows, true);
    EXPECT_EQ(debug.rows, (std::vector<std::size_t>{0, 1, 2, 4, 5}));
    EXPECT_EQ(debug.slaves, 0);

    // Start 250: five devices get 250 to 254, a sixth none.
    const auto five = netscan::AssignAddresses(rows, debug.rows, "192.168.10.", 250, {});
    EXPECT_EQ(five.found, 5);
    EXPECT_EQ(five.entries.back().address, "192.168.10.254");
    auto six = debug.rows;
    six.push_back(6);
    const auto plan = netscan::AssignAddresses(rows, six, "192.168.10.", 250, {});
    EXPECT_EQ(plan.found, 5);
    EXPECT_EQ(plan.entries.back().address, "");
    EXPECT_EQ(plan.entries.back().mac, rows[6].mac);
}

} // namespace

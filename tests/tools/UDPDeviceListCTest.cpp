/*
 * Drives a tools::UDPDeviceListC with fake probes, a fake address table and a callback that
 * records instead of signalling a device. Device data goes in through OnUdpDevice,
 * AddOrUpdateDevice or the view's own UDP reader, and comes out as cells of the device grid. The
 * grid does not have to be filled when those calls return, so the tests wait with ProcessUntil
 * before they read it. Each test builds its view from Services and calls Execute before it opens
 * the view or looks at a table.
 */
#include "tools/UDPDeviceListC.h"

#include "ToolFakes.h"
#include "ToolSnapshot.h"
#include "comm/FakeDiscoveryHost.h"
#include "comm/UDPThreadClass.h"
#include "comm/UdpDiscovery.h"
#include "support/CutTexts.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Builds a reply whose name ends in the last four digits of the MAC: "02B4E9000001" gives
// "AMP-0001". The MAC needs at least eight characters, otherwise substr throws.
comm::PingListEntry Reply(const std::string& ip, const std::string& mac, int role = comm::ModuleSingle)
{
    comm::PingListEntry entry;
    entry.ip = ip;
    entry.mac = mac;
    entry.name = "AMP-" + mac.substr(8);
    entry.port = 3001;
    entry.moduleRole = role;
    // Only a slave carries a number; 101 is the text the first test looks for in column 16.
    entry.slaveNumber = role == comm::ModuleSlave ? 101 : 0;
    return entry;
}

class NetworkViewTest : public ::testing::Test {
protected:
    NetworkViewTest()
    {
        addresses.Add(3, "10.1.2.3", "255.255.0.0", netscan::AddressPrimary);
        addresses.Add(11, "192.168.10.5", "255.255.255.0", netscan::AddressDynamicPrimary);
    }
    // The probes are fakes: nothing is sent, also where the view keeps off the loopback switch to
    // offer the PC's own adaptors.
    tools::NetworkViewServices Services(int manufacturerId, bool loopbackOnly = true)
    {
        // The values are matched to the members of NetworkViewServices by position, so their order
        // matters. The callback captures the fixture, which outlives the views because those are
        // locals of the test bodies.
        return {probes, addresses, sleeper,
                [this](const std::string& mac, int port) { notified.emplace_back(mac, port); },
                manufacturerId, [] { return false; }, [] { return false; }, loopbackOnly, 4};
    }
    SilentHosts probes;
    FakeAddressTable addresses;
    // Passes of the sweep 2.5 s apart: the rows of a test do not age away under it.
    netscan::SystemSleeper sleeper;
    // MAC and port of each notification, in the order they came.
    std::vector<std::pair<std::string, int>> notified;
};

TEST_F(NetworkViewTest, RepliesBecomeRowsColouredByDuplicateAddress)
{
    tools::UDPDeviceListC view(Services(7));
    view.Execute(3007, 3000);
    view.OpenView();
    // The first and third replies share an address but not a MAC. They must stay two rows and get
    // the same background, while the second row gets another one.
    view.OnUdpDevice(Reply("192.168.10.20", "02B4E9000001"));
    view.OnUdpDevice(Reply("192.168.10.21", "02B4E9000002", comm::ModuleSlave));
    view.OnUdpDevice(Reply("192.168.10.20", "02B4E9000003"));
    QTableWidget* grid = view.DeviceGrid();
    // An assertion that ends the test, because item() returns null for a row that is not there and
    // the checks below dereference it.
    ASSERT_TRUE(ProcessUntil([&] { return grid->rowCount() == 3; }));

    EXPECT_EQ(grid->item(0, 1)->text(), "192.168.10.20");
    EXPECT_EQ(grid->item(0, 4)->text(), "NVA");
    EXPECT_EQ(grid->item(1, 15)->text(), "Slave");
    EXPECT_EQ(grid->item(1, 16)->text(), "101");
    EXPECT_EQ(grid->item(0, 0)->background(), grid->item(2, 0)->background());
    EXPECT_NE(grid->item(0, 0)->background(), grid->item(1, 0)->background());
    EXPECT_EQ(grid->item(1, 0)->background().color(), QColor(89, 89, 89));
    EXPECT_FALSE(grid->item(1, 11)->flags() & Qt::ItemIsEnabled); // a slave is not selectable
    // Every cell's text stands out from its own background, the grid's light cells included.
    for (int column : {0, 15, 16}) {
        const QTableWidgetItem* cell = grid->item(1, column);
        // Lightness runs from 0 to 255. On the slave's grey of 89 a difference above 100 can only
        // be reached by text lighter than 189.
        const int contrast = std::abs(cell->foreground().color().lightness() - cell->background().color().lightness());
        EXPECT_GT(contrast, 100) << "column " << column;
    }

    // The Signal button acts on the device of its row.
    auto* signal = qobject_cast<QPushButton*>(grid->cellWidget(2, 12));
    // Row 2 has the same address as row 0, so getting the MAC ending in 3 shows that the button is
    // bound to its row's device and not to the address.
    ASSERT_NE(signal, nullptr);
    signal->click();
    EXPECT_EQ(notified, (std::vector<std::pair<std::string, int>>{{"02B4E9000003", 3001}}));

    EXPECT_TRUE(view.IsOpen());
    EXPECT_TRUE(grid->isColumnHidden(6));
    EXPECT_FALSE(grid->isColumnHidden(5));
    // No visible column title is cut.
    const QFontMetrics titles(grid->horizontalHeader()->font());
    for (int column = 0; column < grid->columnCount(); ++column) {
        // Hidden columns are skipped, as nobody sees their titles. For the others the width must
        // hold at least the bare text; header margins are not counted.
        if (grid->isColumnHidden(column))
            continue;
        const QString title = grid->horizontalHeaderItem(column)->text();
        EXPECT_GE(grid->columnWidth(column), titles.horizontalAdvance(title)) << title.toStdString();
    }
    SaveToolSnapshot(view, "NetworkView");
}

TEST_F(NetworkViewTest, AdapterTableSelectsAndEditsRanges)
{
    // With loopbackOnly off the view lists the adaptors from the fake address table.
    tools::UDPDeviceListC view(Services(7, false));
    view.Execute(3007, 3000);
    QTableWidget* adapters = view.AdapterGrid();
    ASSERT_EQ(adapters->rowCount(), 2);
    EXPECT_EQ(adapters->item(1, 9)->text(), "192.168.10.1 : 255");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(adapters->cellWidget(0, 10))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(adapters->cellWidget(1, 10))->isChecked());
    // Column 7 edits the third octet, which the mask of row 0 leaves open. Setting it to 7 must
    // rewrite the range text at once, here to 10.1.7.1.
    auto* range = qobject_cast<QSpinBox*>(adapters->cellWidget(0, 7));
    ASSERT_NE(range, nullptr);
    range->setValue(7);
    EXPECT_EQ(adapters->item(0, 9)->text(), "10.1.7.1 : 255");
    qobject_cast<QCheckBox*>(adapters->cellWidget(0, 10))->setChecked(true);
    // The prefixes come in row order and carry the edited octet, not the one of the adaptor's own
    // address, 10.1.2.3.
    EXPECT_EQ(view.Adapters().SelectedPrefixes(), (std::vector<std::string>{"10.1.7.", "192.168.10."}));
}

// The adapter table at the widths the view opens with: no address, octet, range or control is
// cut at the program's font, also where the mask leaves octets to choose.
TEST_F(NetworkViewTest, AdapterTableShowsEveryCellWhole)
{
    addresses.Add(27, "172.217.255.254", "255.0.0.0", netscan::AddressDynamicPrimary);
    tools::UDPDeviceListC view(Services(7, false));
    view.Execute(3007, 3000);
    view.OpenView();
    QTableWidget* adapters = view.AdapterGrid();
    ASSERT_EQ(adapters->rowCount(), 3);
    ASSERT_NE(qobject_cast<QSpinBox*>(adapters->cellWidget(2, 6)), nullptr);
    EXPECT_EQ(CutCells(*adapters), std::vector<std::string>{});
    EXPECT_EQ(CutTexts(*adapters), std::vector<std::string>{});
    // The longest octet value is entered after the widths were set, and the cells are checked
    // again. The second octet was not edited and reads 0, not the 217 of the address.
    qobject_cast<QSpinBox*>(adapters->cellWidget(2, 7))->setValue(255);
    EXPECT_EQ(adapters->item(2, 9)->text(), "172.0.255.1 : 255");
    EXPECT_EQ(CutCells(*adapters), std::vector<std::string>{});
    SaveToolSnapshot(view, "NetworkViewAdapters");
}

TEST_F(NetworkViewTest, CloseClosesOnlyTheViewAndTheFilterHidesOtherHosts)
{
    // A second visible window, there to show that closing the view leaves other windows alone.
    QWidget mainWindow;
    mainWindow.show();
    tools::UDPDeviceListC view(Services(29));
    view.Execute(3029, 3000);
    netscan::NetDeviceRecord host;
    host.Ip = "192.168.10.77";
    host.Device = netscan::kOtherDevice;
    host.Mac = "aabbccddeeff";
    view.AddOrUpdateDevice(host);
    view.OnUdpDevice(Reply("192.168.10.20", "02B4E9000001"));
    // Both devices are collected before the view is opened, so the list does not depend on the
    // view being visible.
    ASSERT_TRUE(ProcessUntil([&] { return view.Devices().Rows().size() == 2; }));

    view.OpenView();
    EXPECT_TRUE(view.findChild<QPushButton*>("autoIP")->isHidden()); // manufacturer 29
    view.findChild<QCheckBox*>("includeNonNVA")->setChecked(false);
    // The filter hides the row of the other host but does not remove it: the count stays 2 and row
    // indexes do not shift.
    ASSERT_EQ(view.DeviceGrid()->rowCount(), 2);
    EXPECT_TRUE(view.DeviceGrid()->isRowHidden(0));
    EXPECT_EQ(view.DeviceGrid()->item(1, 0)->text(), "1");

    view.findChild<QPushButton*>("close")->click();
    EXPECT_FALSE(view.IsOpen());
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());

    // Escape closes it the same way: hidden and no longer open.
    view.OpenView();
    ASSERT_TRUE(view.IsOpen());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.IsOpen());
    view.EarlyClose(false);
}

TEST_F(NetworkViewTest, DiscoveryRepliesReachTheTableThroughTheViewsReader)
{
    FakeDiscoveryHost host;
    // Host, discovery and view are declared in this order so that they are destroyed in reverse:
    // the view holds a pointer to the discovery, which in turn uses the host.
    comm::UdpDiscovery discovery(host, 2); // not started: the test hands it datagrams itself
    auto services = Services(2);
    services.discovery = &discovery;
    tools::UDPDeviceListC view(services);
    view.Execute(3002, 3000);
    view.OpenView();
    ASSERT_NE(view.UdpMember(), nullptr);
    comm::UdpRequest reply;
    reply.sender = {*platform::ParseIpv4("127.22.60.5"), 3002};
    // Name and MAC stand between underscores, and the hyphen belongs to the name: the grid must
    // show "AMP-4" in column 3. The address in column 1 comes from the sender, not from this text.
    reply.data = "#DEVINFO_AMP-4_02B4E9000042_7";
    reply.localPort = 3002;
    view.UdpMember()->ParseUdpReply(reply);
    ASSERT_TRUE(ProcessUntil([&] { return view.DeviceGrid()->rowCount() == 1; }));
    EXPECT_EQ(view.DeviceGrid()->item(0, 1)->text(), "127.22.60.5");
    EXPECT_EQ(view.DeviceGrid()->item(0, 3)->text(), "AMP-4");
    EXPECT_EQ(view.DeviceGrid()->item(0, 15)->text(), "Master");
    view.EarlyClose(false);
    // The reader exists only between Execute and EarlyClose, so the pointer must be fetched anew
    // and not kept.
    EXPECT_EQ(view.UdpMember(), nullptr);
}

} // namespace

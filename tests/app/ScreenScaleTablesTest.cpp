// The tables a user reads at the larger screen scales: the network view's device rows (row
// numbers, addresses, MACs, names), the speaker manager's channels and speakers, and the
// speaker-changed notice's devices. At every scale each header, cell and control of a cell is
// shown whole; a picture of each window goes to the build tree.

#include "DialogScript.h"
#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "app/DeviceSpeakerChangedC.h"
#include "app/MaintenanceDialogs.h"
#include "app/SpeakerManagerC.h"
#include "comm/PingListEntry.h"
#include "netscan/NetDeviceRecord.h"
#include "support/CutTexts.h"
#include "tools/UDPDeviceListC.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

class ScreenScaleTablesTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        QApplication::setFont(font_);
    }

    // Twelve maker devices and a host, so that row numbers have two digits. Other programs on
    // this machine that answer discovery on the loopback (a developer's simulated devices) may
    // have rows beside them: the test waits for its own.
    void FillNetworkView()
    {
        tools::UDPDeviceListC& view = *window_->NetworkView();
        std::set<std::string> fed;
        for (int k = 0; k < 12; ++k) {
            comm::PingListEntry entry;
            entry.ip = "192.168.100." + std::to_string(200 + k);
            entry.mac = "02B4E9A1B2" + std::to_string(10 + k);
            entry.name = "Delay Tower " + std::to_string(k + 1);
            entry.port = 3001;
            view.OnUdpDevice(entry);
            fed.insert(entry.ip);
        }
        netscan::NetDeviceRecord host;
        host.Ip = "192.168.100.254";
        host.Name = "workstation-7.venue.example";
        host.Device = netscan::kOtherDevice;
        host.Mac = "A4BB6D0C1E2F";
        view.AddOrUpdateDevice(host);
        fed.insert(host.Ip);
        const QTableWidget& grid = *view.DeviceGrid();
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::ranges::includes(Addresses(grid), fed); }, 5000))
            << "shown: " << testing::PrintToString(Addresses(grid));
    }

    // The addresses the table's rows show.
    static std::set<std::string> Addresses(const QTableWidget& grid)
    {
        constexpr int kAddressColumn = 1;
        std::set<std::string> addresses;
        for (int row = 0; row < grid.rowCount(); ++row)
            if (const QTableWidgetItem* item = grid.item(row, kAddressColumn))
                addresses.insert(item->text().toStdString());
        return addresses;
    }

    // No text or cell of the window cut; its picture.
    static void ExpectWhole(QWidget& window, const std::vector<QTableWidget*>& tables, const QString& picture)
    {
        QApplication::processEvents();
        EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << picture.toStdString();
        for (const QTableWidget* table : tables)
            EXPECT_EQ(CutCells(*table), std::vector<std::string>{}) << table->objectName().toStdString();
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        EXPECT_TRUE(window.grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/%1.png").arg(picture)));
    }

    const QFont font_ = QApplication::font();
};

TEST_F(ScreenScaleTablesTest, NetworkViewAndSpeakerTablesShowEveryCellWholeAtEveryScale)
{
    OpenWithDevices({{"127.0.38.21", 120}, {"127.0.38.22", 120}});
    NameSimDevice(0, "Delay Tower Left");
    for (const char* choice : {"normal", "mid", "high"}) {
        SCOPED_TRACE(choice);
        if (!window_)
            window_ = open();
        const std::vector<int> devids{AddFound(0, "NV-P44", 801), AddFound(1, "NV-P44", 802)};
        ChooseScreenScale(*window_, choice);

        tools::UDPDeviceListC& view = *window_->NetworkView();
        view.OpenView();
        FillNetworkView();
        ExpectWhole(view, {view.DeviceGrid(), view.AdapterGrid()}, QString("scale-%1-network-view").arg(choice));
        view.CloseView();

        app::SpeakerManagerC& manager = window_->Maintenance()->SpeakerManager();
        ASSERT_TRUE(manager.Fill(devids[0], 1));
        manager.show();
        ExpectWhole(manager, {manager.OutputGrid(), manager.findChild<QTableWidget*>("SpeakerGrid")},
                    QString("scale-%1-speaker-manager").arg(choice));
        manager.SpeakerManagerClose();

        WhileModal<app::DeviceSpeakerChangedC>(
            [choice](app::DeviceSpeakerChangedC& notice) {
                ExpectWhole(notice, {notice.DeviceGrid()}, QString("scale-%1-speaker-changed").arg(choice));
                notice.SpeakerChangedClose();
            },
            [&] { window_->Maintenance()->SpeakerChangedNotice().ShowDeviceSpeakerChanged(devids); });

        window_->Devices().GUI_DeviceClose(2000);
        window_->EarlyClose();
        window_.reset();
        QApplication::setFont(font_);
    }
}

} // namespace

// Two found devices swap their addresses and swap them back, as when an installer re-patches two
// amplifiers: each entry says on its tile in the device list that another serial answers at its
// address, touches nothing of it, and comes back on its own when its own device answers there
// again. A picture of the device list while they are swapped goes to the build tree.

#include "SimWindowFixture.h"
#include "IOCP/IOCPConstants.h"
#include "device/ui/DeviceCtrl.h"
#include "models/ModelHandler.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"
#include "tools/UDPDeviceListC.h"

#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kKelo12 = 110;
constexpr int kSerials[] = {1001, 2002};
// The devices listen on the fixed device port, so their addresses are this process's own.
const std::string kAddresses[] = {testsupport::LoopbackAddress(37, 1), testsupport::LoopbackAddress(37, 2)};

class ReplacedDeviceWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The devices listen on one port, as real ones do, so each finds the other's links.
        OpenWithDevices({{kAddresses[0], kKelo12}, {kAddresses[1], kKelo12}}, iocp::kDefaultPort);
        window_->resize(1200, 800);
        for (int i = 0; i < 2; ++i)
            simulator_->Device(i).Store().Put(sim::SimObject::Ints(1, 3, {kSerials[i]}));
    }

    // Device index 0 goes to address `first`, index 1 to `second`, by way of a free address.
    void PutDevicesAt(const std::string& first, const std::string& second)
    {
        std::string error;
        ASSERT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(37, 9), error)) << error;
        ASSERT_TRUE(simulator_->MoveDevice(1, second, error)) << error;
        ASSERT_TRUE(simulator_->MoveDevice(0, first, error)) << error;
    }

    models::ModelHandler& Model(int devid)
    {
        return dynamic_cast<models::ModelHandler&>(*window_->Devices().FindDeviceHandler(devid));
    }
    deviceui::DeviceCtrl& Tile(int devid)
    {
        return dynamic_cast<deviceui::DeviceCtrl&>(*window_->Devices().FindDeviceHandler(devid)->GetControl());
    }
    bool Online(int devid)
    {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (window_->Devices().FindDeviceHandler(devid)->GetStatus() & both) == both;
    }
    QString NetworkNote(int i) { return window_->NetworkView()->DeviceNote(kAddresses[i]); }
};

TEST_F(ReplacedDeviceWindowTest, SwappedDevicesSayWhoAnswersAndComeBackWhenTheirAddressesAreGivenBack)
{
    NameSimDevice(0, "Amp-A");
    NameSimDevice(1, "Amp-B");
    const int devids[] = {AddFound(0, "NV-P12", kSerials[0]), AddFound(1, "NV-P12", kSerials[1])};
    for (const int devid : devids)
        ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid) && Tile(devid).LampColor() == QColor(0, 255, 0); }));

    // Each entry finds the other's serial at its address: its tile in the device list says so.
    PutDevicesAt(kAddresses[1], kAddresses[0]);
    for (int i = 0; i < 2; ++i) {
        const int devid = devids[i];
        const QString other = QString::number(kSerials[1 - i]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Model(devid).ReplacedBySerial() == kSerials[1 - i]; }, 10000)) << i;
        EXPECT_FALSE(Online(devid)) << i;
        EXPECT_EQ(Tile(devid).LampColor(), QColor(255, 0, 0)) << i;
        EXPECT_TRUE(Tile(devid).WarningText().contains(other)) << Tile(devid).WarningText().toStdString();
        const QString tip = Tile(devid).ToolTipText();
        EXPECT_TRUE(tip.contains(other) && tip.contains(QString::number(kSerials[i])) && tip.contains("Reload"))
            << tip.toStdString();
        EXPECT_EQ(Tile(devid).toolTip(), tip);
        EXPECT_TRUE(NetworkNote(i).contains(other)) << NetworkNote(i).toStdString();
    }
    QWidget* deviceList = window_->findChild<QTreeWidget*>("DeviceTree");
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(deviceList->grab().save(SONVARD_BINARY_DIR "/test-output/app/device-list-swapped-devices.png"));

    // Given back, each entry is its own device's again, on its own: online, green, no word.
    PutDevicesAt(kAddresses[0], kAddresses[1]);
    for (int i = 0; i < 2; ++i) {
        const int devid = devids[i];
        EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid); }, 10000)) << i;
        EXPECT_EQ(Model(devid).ReplacedBySerial(), 0) << i;
        EXPECT_EQ(Model(devid).GetDeviceInfo().Serial, kSerials[i]) << i;
        EXPECT_EQ(Tile(devid).LampColor(), QColor(0, 255, 0)) << i;
        EXPECT_TRUE(Tile(devid).WarningText().isEmpty()) << i;
        EXPECT_FALSE(Tile(devid).toolTip().contains("Reload")) << i;
        EXPECT_TRUE(NetworkNote(i).isEmpty()) << NetworkNote(i).toStdString();
    }

    // "Reconnect All" leaves connected devices as they are: each refuses with its link's state.
    testsupport::LogCapture log(base::LogWarning);
    QMenu pane;
    window_->DeviceListMenu(pane);
    QAction* reconnectAll = pane.findChild<QAction*>("Reconnect All");
    ASSERT_NE(reconnectAll, nullptr);
    reconnectAll->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.Count("CDS_RECONNECT. ERROR not possible. State= 2") == 2; }));
    for (const int devid : devids) {
        EXPECT_TRUE(Online(devid));
        EXPECT_EQ(Tile(devid).LampColor(), QColor(0, 255, 0));
    }
}

} // namespace

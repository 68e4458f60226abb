// Two found devices swap their addresses and swap them back, as when an installer re-patches two
// amplifiers: each entry says on its tile in the device list that another serial answers at its
// address, touches nothing of it, and comes back on its own when its own device answers there
// again. The device list draws the tiles whole, their warning lines too, in line with their rows
// at every screen scale. Pictures of the device list while they are swapped go to the build tree.

#include "ProductTypes.h"
#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "IOCP/IOCPConstants.h"
#include "app/DeviceTreeChains.h"
#include "device/ui/DeviceCtrl.h"
#include "models/ModelHandler.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"
#include "tools/UDPDeviceListC.h"

#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr int kSerials[] = {1001, 2002, 3003};
// The devices listen on the fixed device port, so their addresses are this process's own.
const std::string kAddresses[] = {testsupport::LoopbackAddress(37, 1), testsupport::LoopbackAddress(37, 2),
                                  testsupport::LoopbackAddress(37, 3)};

class ReplacedDeviceWindowTest : public SimWindowTest {
protected:
    void SetUp() override { OpenWith(2); }

    // The first count devices of the table, all on one port, as real ones are, so each finds the
    // other's links.
    void OpenWith(int count)
    {
        MainWindowTest::SetUp();
        std::vector<std::pair<std::string, int>> devices;
        for (int i = 0; i < count; ++i)
            devices.emplace_back(kAddresses[i], kNvP12);
        OpenWithDevices(devices, iocp::kDefaultPort);
        window_->resize(1200, 800);
        for (int i = 0; i < count; ++i)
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

// The device list as a user sees it at a screen scale: three devices, the first two swapped, so
// that their tiles warn on a second line while the third's keeps one line.
struct ListScale {
    const char* scale;
    // The scale is chosen while the warnings show (the font changes under them), else before
    // the devices are found.
    bool chosenWhileWarning;
};

class ReplacedDeviceListTest : public ReplacedDeviceWindowTest, public testing::WithParamInterface<ListScale> {
protected:
    void SetUp() override { OpenWith(3); }

    QTreeWidget& Tree() { return *window_->findChild<QTreeWidget*>("DeviceTree"); }
    QTreeWidgetItem* Row(int devid)
    {
        for (int i = 0; i < Tree().topLevelItemCount(); ++i)
            if (Tree().topLevelItem(i)->data(0, app::kDeviceKeyRole).toInt() == devid)
                return Tree().topLevelItem(i);
        return nullptr;
    }

    // Each tile is drawn whole in its holder, the holder stands in its row (where the tree draws
    // the row's icon and selection stripe), and the device list shows the tile's warning as the
    // tile itself draws it.
    void ExpectDrawnWhole(const std::vector<int>& devids)
    {
        QApplication::processEvents();
        QTreeWidget& tree = Tree();
        // The list and the tile are drawn one after the other; a lamp that changes between the
        // two (a device that reloads) is drawn anew, so they are compared until they agree.
        const auto listShowsTile = [&tree](deviceui::DeviceCtrl& tile) {
            const QImage list = tree.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage alone = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return list.copy(QRect(tile.mapTo(&tree, QPoint(0, 0)), tile.size())) == alone;
        };
        for (const int devid : devids) {
            deviceui::DeviceCtrl& tile = Tile(devid);
            QTreeWidgetItem* row = Row(devid);
            ASSERT_NE(row, nullptr) << devid;
            QWidget* holder = tree.itemWidget(row, 0);
            ASSERT_TRUE(holder && holder == tile.parentWidget()) << devid;
            const QRect rowRect = tree.visualItemRect(row);
            const std::string name = tile.Handler().GetUserName();
            EXPECT_EQ(holder->geometry().top(), rowRect.top()) << name << ": the holder stands in its row";
            EXPECT_EQ(holder->geometry().bottom(), rowRect.bottom()) << name;
            EXPECT_TRUE(holder->rect().contains(tile.geometry())) << name << ": the holder clips the tile";
            EXPECT_EQ(tile.visibleRegion(), QRegion(tile.rect())) << name;
            const QPoint centre = tile.mapTo(tree.viewport(), tile.rect().center());
            EXPECT_EQ(tree.itemAt(centre), row) << name << ": the row under the tile is another's";
            EXPECT_TRUE(QTest::qWaitFor([&] { return listShowsTile(tile); }, 2000))
                << name << ": the list does not show the tile as it draws itself";
            if (!tile.WarningText().isEmpty()) {
                EXPECT_EQ(tile.WarningLines().join(' '), tile.WarningText()) << name << ": the warning is cut";
                for (const QString& line : tile.WarningLines())
                    EXPECT_LE(tile.fontMetrics().horizontalAdvance(line), tile.TextWidth()) << line.toStdString();
            }
        }
        // The tree's selection stripe lies under the tile of its row.
        for (QTreeWidgetItem* selected : tree.selectedItems()) {
            if (QWidget* holder = tree.itemWidget(selected, 0)) {
                EXPECT_EQ(tree.visualItemRect(selected).top(), holder->geometry().top());
            }
        }
    }

    void Picture(const std::string& name)
    {
        QApplication::processEvents();
        auto* pane = window_->findChild<QDockWidget*>("DeviceList");
        ASSERT_NE(pane, nullptr);
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        EXPECT_TRUE(pane->grab().save(QString::fromStdString(std::string(SONVARD_BINARY_DIR "/test-output/app/") + name)));
    }
};

TEST_P(ReplacedDeviceListTest, TheWarningLineShowsWholeInLineWithItsRow)
{
    const ListScale param = GetParam();
    if (!param.chosenWhileWarning)
        ChooseScreenScale(*window_, param.scale);
    const char* names[] = {"Amp-A", "Amp-B", "Amp-C"};
    std::vector<int> devids;
    for (int i = 0; i < 3; ++i) {
        NameSimDevice(i, names[i]);
        devids.push_back(AddFound(i, "NV-P12", kSerials[i]));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(devids.back()).LampColor() == QColor(0, 255, 0); })) << i;
    }
    ExpectDrawnWhole(devids);

    PutDevicesAt(kAddresses[1], kAddresses[0]);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QTest::qWaitFor([&] { return Model(devids[i]).ReplacedBySerial() == kSerials[1 - i]; }, 10000)) << i;
    if (param.chosenWhileWarning)
        ChooseScreenScale(*window_, param.scale);
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(Tile(devids[i]).height(), Tile(devids[2]).height()) << "a second line for the warning";
    ExpectDrawnWhole(devids);
    Picture(std::string("device-list-warning-") + param.scale + (param.chosenWhileWarning ? "-chosen-after" : "") + ".png");

    // Given back: one line again, and the rows close up under the tiles.
    PutDevicesAt(kAddresses[0], kAddresses[1]);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(QTest::qWaitFor([&] { return Model(devids[i]).ReplacedBySerial() == 0; }, 10000)) << i;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Tile(devids[i]).height(), Tile(devids[2]).height());
    ExpectDrawnWhole(devids);
}

INSTANTIATE_TEST_SUITE_P(Scales, ReplacedDeviceListTest,
                         testing::Values(ListScale{"normal", false}, ListScale{"high", false}, ListScale{"high", true}),
                         [](const testing::TestParamInfo<ListScale>& info) {
                             return std::string(info.param.scale) + (info.param.chosenWhileWarning ? "WhileWarning" : "");
                         });

} // namespace

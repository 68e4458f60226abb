// The main window's commands on its devices: the DeviceList pane menu with real devices, the
// daisy-chain test of three found devices linked on the simulator's bus shown in the device
// tree, the chain turned round, and disconnect all. A screenshot of the chain goes to the build
// tree.

#include "SimWindowFixture.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kKelo12 = 110;

class DeviceCommandsWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithDevices({{"127.0.33.1", kKelo12}, {"127.0.33.2", kKelo12}, {"127.0.33.3", kKelo12}});
        window_->resize(1200, 800);
    }

    int AddFound(int index) { return SimWindowTest::AddFound(index, "NV-P12"); }

    std::vector<int> Children(int devid)
    {
        auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
        std::vector<int> keys;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = tree->topLevelItem(row);
            if (item->data(0, Qt::UserRole + 1).toInt() != devid)
                continue;
            for (int c = 0; c < item->childCount(); ++c)
                keys.push_back(item->child(c)->data(0, Qt::UserRole + 1).toInt());
        }
        return keys;
    }
};

TEST_F(DeviceCommandsWindowTest, DaisyChainOfFoundDevicesShowsInTheTreeAndTurnsRound)
{
    // Found in the order second, first, third: the cable order is first, second, third.
    const int second = AddFound(1);
    const int first = AddFound(0);
    const int third = AddFound(2);

    QMenu pane;
    window_->DeviceListMenu(pane);
    QStringList entries;
    for (QAction* action : pane.actions())
        entries << (action->isSeparator() ? "-" : action->objectName());
    EXPECT_EQ(entries, (QStringList{"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-",
                                    "Scan Hierarchy"}));

    window_->StartDaisyChainThread([&](int ms) {
        if (ms >= 4000)
            (void)QTest::qWaitFor([&] {
                for (int devid : {first, second, third}) {
                    std::vector<int> words;
                    window_->Devices().FindDeviceHandler(devid)->GetObjValueI32Array(7, 23, words);
                    if (words.size() < 3 || words[1] == 0)
                        return false;
                }
                return true;
            }, 5000);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(first).size() == 2; }, 5000));
    EXPECT_EQ(Children(first), (std::vector<int>{second, third}));
    EXPECT_EQ(window_->Devices().FindDeviceHandler(first)->GetDaisyChain(), (std::vector<int>{second, third}));
    EXPECT_TRUE(window_->IsDeviceNodeChecked(first));
    EXPECT_FALSE(window_->IsDeviceNodeChecked(second));
    std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
    window_->grab().save(SONVARD_BINARY_DIR "/test-output/app/daisy-chain.png");

    window_->InvertChainDirection(first);
    EXPECT_EQ(Children(third), (std::vector<int>{second, first}));

    window_->ReconnectAllThread(false);
    for (int devid : {first, second, third})
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !window_->Devices().FindDeviceHandler(devid)->IsConnected();
        }, 5000));
}

} // namespace

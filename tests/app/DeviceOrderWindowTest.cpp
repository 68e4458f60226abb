// The devices in the device list and their page tabs stand in the order of their names, as a
// user reads them, whatever order they came in, and a renamed device moves to its place.

#include "SimWindowFixture.h"
#include "app/DeviceTreeChains.h"
#include "app/DeviceViews.h"
#include "app/NameOrder.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class DeviceOrderWindowTest : public SimWindowTest {
protected:
    // The captions of the device tabs, the placeholder left out.
    std::vector<std::string> TabNames()
    {
        std::vector<std::string> names;
        QTabWidget& tabs = *window_->DeviceTabs();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabBar()->tabData(i).toInt() != 0)
                names.push_back(tabs.tabText(i).toStdString());
        return names;
    }

    // The names of the device nodes of the device list, top to bottom.
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const int devid = tree->topLevelItem(i)->data(0, app::kDeviceKeyRole).toInt();
            if (devid != 0)
                names.push_back(window_->Devices().FindDeviceHandler(devid)->GetUserName());
        }
        return names;
    }
};

TEST(NameOrderTest, CaseDoesNotMatterAndNumbersCount)
{
    EXPECT_TRUE(app::ComesBefore("Amp 2", "amp 10"));
    EXPECT_TRUE(app::ComesBefore("amp 10", "Sub"));
    EXPECT_TRUE(app::ComesBefore("Kelo2S", "KELO3"));
    EXPECT_FALSE(app::ComesBefore("Sub", "sub"));
}

TEST_F(DeviceOrderWindowTest, DevicesAndTheirTabsStandInTheOrderOfTheirNames)
{
    OpenWithDevices({{"127.0.38.1", 110}, {"127.0.38.2", 110}, {"127.0.38.3", 110}});
    const std::vector<std::string> arrival{"Sub", "Amp 10", "amp 2"};
    std::vector<int> devids;
    for (int i = 0; i < 3; ++i) {
        NameSimDevice(i, arrival[size_t(i)]);
        devids.push_back(AddFound(i, "NV-P12", 4400 + i));
    }
    const std::vector<std::string> sorted{"amp 2", "Amp 10", "Sub"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return TabNames() == sorted && ListNames() == sorted; }, 3000))
        << testing::PrintToString(TabNames()) << " " << testing::PrintToString(ListNames());
    // The page shown is the one added last, where its tab now stands.
    EXPECT_EQ(window_->GetDeviceViews().CurrentDeviceTab(), devids.back());

    window_->Devices().FindDeviceHandler(devids[0])->RenameDevice("Front");
    const std::vector<std::string> renamed{"amp 2", "Amp 10", "Front"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return TabNames() == renamed && ListNames() == renamed; }, 3000))
        << testing::PrintToString(TabNames()) << " " << testing::PrintToString(ListNames());
    EXPECT_EQ(window_->GetDeviceViews().CurrentDeviceTab(), devids.back());
}

} // namespace

// Devices in the running main window: planned devices of every model family get their pages,
// tabs and monitor columns from the program folder's pages and leave nothing behind; a device
// found on the network takes over the probe's link and its page talks to the device. A
// screenshot of the window with its devices goes to the build tree.

#include "MainWindowFixture.h"
#include "app/DeviceViews.h"
#include "app/GroupViews.h"
#include "comm/ComClass.h"
#include "device/DeviceConstants.h"
#include "device/NewBar_Group.h"
#include "guiobj/CFactory.h"
#include "models/ModelSimSupport.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "widgets/ColumnList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One device type of every model family, with its product in the program folder, as the "Add
// Device" menu offers them (it leaves out type 99).
const std::pair<int, const char*> kFamilies[] = {
    {111, "NV-P24SX"}, {102, "NV-Z6S"}, {106, "NV-J12"},  {107, "NV-K3-4S"}, {110, "NV-P12"},  {114, "NV-P24L"},
    {115, "WUX2448"}, {116, "RWB200"}, {120, "NV-P44"}, {124, "NV-K8S"},   {125, "VORQ8.4"}};

class DeviceWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window_ = open();
        window_->resize(1200, 800);
    }

    void TearDown() override
    {
        window_->EarlyClose();
        window_.reset();
    }

    // Waits with the event loop running.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    void SaveScreenshot(const char* name)
    {
        const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/app";
        std::filesystem::create_directories(folder);
        window_->grab().save(QString::fromStdString((folder / name).string()));
    }

    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(DeviceWindowTest, PlannedDevicesOfEveryFamilyShowTheirPagesAndGoWithoutTrace)
{
    shell::DeviceSystem& devices = window_->Devices();
    app::DeviceViews& views = window_->GetDeviceViews();
    const auto keysBefore = window_->Hub().GetDeviceKeys();
    std::vector<int> ids;
    for (const auto& [type, product] : kFamilies) {
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = product;
        devices.AddDeviceByMenu(entry);
        ASSERT_NE(entry.devid, -1) << product;
        ids.push_back(entry.devid);
        ASSERT_NE(views.DevicePage(entry.devid), nullptr) << product;
        EXPECT_GT(views.DevicePage(entry.devid)->GetObjectCount(), 3) << product;
        EXPECT_GT(views.MonitorPage(entry.devid)->GetObjectCount(), 1) << product;
    }
    EXPECT_EQ(views.TabCount(), 1 + int(std::size(kFamilies)));
    EXPECT_EQ(views.MonitoringList().GetCount(), int(std::size(kFamilies)));
    EXPECT_EQ(window_->DeviceTabs()->currentWidget(), views.DevicePage(ids.back()));
    QTest::qWait(150); // a live-data pass or two
    SaveScreenshot("planned-devices.png");

    device::GroupInfo group;
    group.Type = 1102;
    group.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    EXPECT_EQ(window_->GetGroupViews().TabCount(), 2);

    for (int devid : ids)
        devices.GUI_RemoveDevice(devid, 1);
    window_->Groups().GUI_RemoveGroup(group.groupid, false, false, true);
    EXPECT_EQ(window_->GetGroupViews().TabCount(), 1);
    EXPECT_EQ(devices.GetCount(), 0);
    EXPECT_EQ(views.TabCount(), 1);
    EXPECT_EQ(views.MonitoringList().GetCount(), 0);
    EXPECT_EQ(window_->Hub().GetDeviceKeys(), keysBefore);
}

TEST_F(DeviceWindowTest, AFoundDeviceGoesOnlineAndItsPageTalksToTheDevice)
{
    const model::ObjectList* type = modeltests::DescribedType(110);
    modeltests::DeviceSideSource source(*type);
    sim::Simulator simulator(source);
    std::string error;
    sim::SimDevice* simulated = simulator.AddDevice("127.0.32.1", 0, 110, error);
    ASSERT_NE(simulated, nullptr) << error;
    simulator.Start();

    comm::ComClass probe(window_->GetHandlerHost().GetIOCPPool(), window_->GetGuiExecutor());
    ASSERT_EQ(probe.Connect(0, simulated->Address(), simulated->Port()), 0);
    ASSERT_TRUE(WaitFor([&] { return probe.GetState() == comm::ComConnected; }));

    device::DeviceInfo info;
    info.Con.Ethernet({127, 0, 32, 1});
    info.DevName = "NV-P12";
    info.Kennung = 1;
    shell::DeviceSystem& devices = window_->Devices();
    devices.AddPhysicalDevice(info, &probe);
    ASSERT_EQ(devices.GetCount(), 1);
    const int devid = devices.GetDeviceIds()[0];
    device::CDeviceHandler* handler = devices.FindDeviceHandler(devid);
    ASSERT_TRUE(WaitFor([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 10000));
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    EXPECT_EQ(tree->topLevelItemCount(), 2); // the interfaces and the device's tile

    // The page's gain edit writes into the device.
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    const auto edits = page->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.empty());
    QLineEdit* gain = edits.front();
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "-7");
    QFocusEvent leave(QEvent::FocusOut); // the edit commits when it loses the focus
    QApplication::sendEvent(gain, &leave);
    int written = 0;
    ASSERT_TRUE(WaitFor([&] {
        return handler->GetObjValueI32(devid, 26, 10, written) == 0 && fakes::SimInt(*simulated, 26, 10) == written &&
               written < 0;
    }));

    // A value changed on the device shows on the page once the program reads it.
    const QString before = gain->text();
    simulated->Store().Put(sim::SimObject::Ints(26, 10, {written - 30}));
    dynamic_cast<models::ModelHandler&>(*handler).Connection().SendReadI32(26, 10, true);
    ASSERT_TRUE(WaitFor([&] {
        int shown = 0;
        return handler->GetObjValueI32(devid, 26, 10, shown) == 0 && shown == written - 30;
    }, 10000));
    EXPECT_TRUE(WaitFor([&] { return gain->text() != before; })) << gain->text().toStdString();
    SaveScreenshot("found-device.png");

    devices.GUI_DeviceClose(2000);
    simulator.Stop();
}

} // namespace

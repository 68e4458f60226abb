// System files and the merge in the running main window: planned devices saved, the system
// cleared and loaded again; a network merge without real devices reports its empty result.

#include "MainWindowFixture.h"
#include "app/ReceiveConfigC.h"
#include "device/CDeviceHandler.h"
#include "device/NewBar_Group.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "sysfile/DeviceMerger.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a real main window through three commands: loading a system text, the network merge and
// clearing the system. Each test gets its own window, opened after the base fixture's set-up and
// closed with EarlyClose before it is destroyed. The tests put planned devices or groups in, run
// the command, then read the outcome back from the window's device and group lists or from the
// merge window's last result.
class SystemFileWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window_ = open();
    }

    void TearDown() override
    {
        window_->EarlyClose();
        window_.reset();
    }

    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(SystemFileWindowTest, PlannedSystemSavedClearedAndLoadedAgain)
{
    shell::DeviceSystem& devices = window_->Devices();
    // Only the first entry spells out std::tuple; it fixes the element type to which the second
    // brace list is converted.
    for (const auto& [type, product, name] : {std::tuple{110, "NV-P12", "stage left"}, {120, "NV-P44", "fill"}}) {
        ASSERT_NE(PlanDevice(*window_, type, product, name), -1) << product;
    }
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    group.UserName = "spare";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    const std::string text = window_->SaveSystemFile();
    EXPECT_NE(text.find("DeviceName=\"stage left\""), std::string::npos);
    EXPECT_NE(text.find("DeviceName=\"fill\""), std::string::npos);

    // Both lists are emptied first, so that the names and the group found after loading come from
    // the saved text alone.
    window_->Groups().DeleteAllGroups();
    devices.GUI_DeviceClose();
    ASSERT_EQ(devices.GetCount(), 0);
    const sysfile::SystemLoadReport report = window_->LoadSystemText(text);
    EXPECT_TRUE(report.IsComplete()) << report.Message();
    std::vector<std::string> names;
    devices.ForEachHandler([&](device::CDeviceHandler& handler) { names.push_back(handler.GetUserName()); });
    // Comparing vectors checks the order too: the handlers must come back in the order they were
    // planned.
    EXPECT_EQ(names, (std::vector<std::string>{"stage left", "fill"}));
    EXPECT_EQ(window_->Groups().GetCount(), 1) << "the empty group is stored with the system";
}

TEST_F(SystemFileWindowTest, NetworkMergeWithoutRealDevicesEndsWithAnEmptyResult)
{
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(entry);
    app::ReceiveConfigC* merge = window_->MergeWindow();
    ASSERT_NE(merge, nullptr);
    merge->SetPause(0);
    QSignalSpy finished(merge, &app::ReceiveConfigC::MergeFinished);
    window_->SendConfigCB();
    // wait() counts only signals emitted while it runs, so the merge must finish from the event
    // loop after SendConfigCB has returned, within 5 seconds.
    ASSERT_TRUE(finished.wait(5000));
    // The planned NV-P12 counts on neither side when there is no real device to pair it with.
    EXPECT_EQ(merge->LastResult().Text(), "MERGE RESULT: merged=0 not merged=0");
}

} // namespace

TEST_F(SystemFileWindowTest, ClearSystemCommandTakesEveryDeviceAndGroupOut)
{
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(entry);
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);

    window_->ClearSystemCB(); // automatic runs answer the question with No
    EXPECT_EQ(window_->Devices().GetCount(), 0);
    EXPECT_EQ(window_->Groups().GetCount(), 0);
    // A window left with this attribute would ignore every click.
    EXPECT_FALSE(window_->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the mouse lock is released";
}

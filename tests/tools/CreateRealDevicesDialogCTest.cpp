/*
 * Runs a whole device creation over three found devices with a fake adder and checks what the
 * progress dialog shows meanwhile. The adder answers by serial number, and the test pumps the Qt
 * event loop until the dialog reads done. After that come the blocking callback, the closing of
 * the dialog and the message box naming the refused device.
 */
#include "tools/CreateRealDevicesDialogC.h"

#include "ToolFakes.h"
#include "ToolSnapshot.h"
#include "comm/JobQueue.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

class CountingAdder final : public netscan::PhysicalDeviceAdder {
public:
    netscan::AddOutcome AddPhysicalDevice(const device::DeviceInfo& info, netscan::ProbeMap&) override
    {
        added.push_back(info.Serial);
        // Serial 3 alone is refused, so the run over 1, 2, 3 adds two devices and leaves one to
        // report.
        return info.Serial == 3 ? netscan::AddOutcome::NotSupported : netscan::AddOutcome::Added;
    }
    std::vector<int> added;
};

TEST(CreateRealDevicesDialogC, ProgressOfThreeDevices)
{
    std::vector<bool> blocked;
    tools::CreateRealDevicesDialogC progress([&](bool on) { blocked.push_back(on); });
    QtTestGui gui;
    ShortSleeper sleeper;
    CountingAdder adder;
    comm::JobQueue queue;
    netscan::DeviceCreation creation(adder, progress, gui, sleeper);
    netscan::ScanResults results;
    // Four addresses against three found devices leave one without a device, and the invalid label
    // is expected to read 1.
    results.Addresses = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"};
    for (int serial : {1, 2, 3}) {
        device::DeviceInfo info;
        info.Serial = serial;
        info.UserName = "AMP-" + std::to_string(serial);
        info.DevName = "NV-X";
        info.Type = 4101;
        results.Found.push_back(info);
    }
    std::vector<int> stepsSeen;
    creation.Start(std::move(results), {}, queue, {});
    EXPECT_EQ(progress.findChild<QLabel*>("invalid")->text(), "1");
    ASSERT_TRUE(ProcessUntil([&] {
        if (progress.InfoText() == "connecting...")
            stepsSeen.push_back(progress.ProgressValue());
        return progress.InfoText() == "done";
    }));
    EXPECT_EQ(adder.added, (std::vector<int>{1, 2, 3}));
    // The refused device counts as a step too: the last value seen while connecting is 3, not 2.
    EXPECT_EQ(stepsSeen.back(), 3);
    EXPECT_EQ(progress.ProgressValue(), progress.ProgressMaximum());
    EXPECT_EQ(blocked, (std::vector<bool>{true, false}));
    SaveToolSnapshot(progress, "CreateRealDevices");
    EXPECT_TRUE(ProcessUntil([&] { return !progress.isVisible(); }, 3000));
    // The device the program cannot drive is named to the user.
    QMessageBox* report = nullptr;
    // The test holds no pointer to the box, so it is looked up by object name among the top level
    // widgets.
    ASSERT_TRUE(ProcessUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "notadded" && top->isVisible())
                report = qobject_cast<QMessageBox*>(top);
        return report != nullptr;
    }));
    EXPECT_TRUE(report->text().contains("AMP-3 (NV-X, type 4101)")) << report->text().toStdString();
    EXPECT_FALSE(report->text().contains("AMP-1"));
    report->close();
}

} // namespace

// The merge window: a run on given lists shows its steps, ends with the result and every device
// that was not merged, and hands the mouse back on Close.

#include "app/ReceiveConfigC.h"
#include "sysfile/SystemDevices.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Devices as records only; the merge of a pair answers mergeAnswer.
class RecordDevices final : public sysfile::SystemDevices {
public:
    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override { return {}; }
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    int GUI_AddDevice(device::DeviceInfo&, bool) override { return -1; }
    void RemoveAllDevices() override {}
    int MergeDevice(int virtualDevid, int realDevid) override
    {
        merges.push_back({virtualDevid, realDevid});
        return 0;
    }
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override { return {}; }
    device::CGroupHandler2* FindGroupHandler(int) override { return nullptr; }
    int GUI_AddGroup(device::GroupInfo&) override { return -1; }
    int Group_AddDevice(int, const device::_GroupInfoGui&, int) override { return -1; }

    std::vector<std::pair<int, int>> merges;
};

device::DeviceInfo Record(int devid, int serial, const std::string& name)
{
    device::DeviceInfo info;
    info.devid = devid;
    info.Type = 110;
    info.DevName = "NV-P12";
    info.Serial = serial;
    info.UserName = name;
    return info;
}

TEST(ReceiveConfigCTest, RunShowsResultAndEveryDeviceLeftThenHandsTheMouseBack)
{
    RecordDevices devices;
    app::ReceiveConfigC window;
    window.SetPause(0);
    bool closed = false;
    window.WhenClose = [&] { closed = true; };
    QSignalSpy finished(&window, &app::ReceiveConfigC::MergeFinished);

    window.MergeVirtualSystem(devices, {Record(1, 7, "plan")}, {Record(2, 7, "stage"), Record(3, -1, "spare")});
    auto* ok = window.findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsRunning());
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(devices.merges, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(window.IsRunning());
    QString shown;
    for (QLabel* label : window.findChildren<QLabel*>())
        shown += label->text() + "\n";
    EXPECT_TRUE(shown.contains("MERGE RESULT: merged=1 not merged=1")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("spare: the device has no serial number")) << shown.toStdString();

    ok->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.isVisible());
}

} // namespace

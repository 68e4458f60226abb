// Tools > "Auto Renamer" in the main window: the entry is enabled, opens the dialog, and "Rename"
// renames the later devices of equal names, tabs included; the device settings' free-name test
// follows the dialog's option.

#include "MainWindowFixture.h"
#include "ModalSteps.h"
#include "app/AutoRenameC.h"
#include "app/MaintenanceDialogs.h"
#include "device/CDeviceHandler.h"
#include "shell/DeviceSystem.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Plans devices of one name in a running main window, triggers the menu entry, presses the
// dialog's button while the dialog is modal, and then reads the names back from the device
// handlers and the tabs. The window is kept in window_, which a test has to fill with open()
// before it uses the helpers. TearDown closes the devices before the window that owns the access
// to them.
class AutoRenameTest : public MainWindowTest {
protected:
    int AddPlanned(const std::string& name) { return PlanDevice(*window_, 110, "NV-P12", name); }
    std::string NameOf(int devid) { return window_->Devices().FindDeviceHandler(devid)->GetUserName(); }

    void TearDown() override
    {
        // The window is still null when a test ends before open() has given one.
        if (window_) {
            window_->Devices().GUI_DeviceClose(2000);
            window_->EarlyClose();
        }
    }

    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(AutoRenameTest, ToolsEntryRenamesTheLaterDevicesOfEqualNames)
{
    window_ = open();
    const int first = AddPlanned("Stage");
    const int second = AddPlanned("Stage");
    const int third = AddPlanned("Stage");
    EXPECT_FALSE(window_->IsDeviceNameOk("Stage", first)) << "the device settings refuse a taken name";
    EXPECT_TRUE(window_->IsDeviceNameOk("Balcony", first));

    QAction* entry = MenuEntry(*window_, "Tools", "Auto Renamer");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());

    app::AutoRenameC& dialog = window_->Maintenance()->AutoRename();
    bool advancedLocked = false;
    // The step has to be set up before the trigger below, because the modal dialog holds that call
    // until it is closed. Returning false means the dialog is not up yet.
    ModalSteps steps({[&] {
        if (QApplication::activeModalWidget() != &dialog)
            return false;
        advancedLocked = !dialog.findChild<QCheckBox*>("keep")->isEnabled();
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
        dialog.grab().save(SONVARD_BINARY_DIR "/test-output/auto_renamer.png");
        dialog.findChild<QPushButton*>("ok")->click();
        return true;
    }});
    entry->trigger();
    EXPECT_TRUE(steps.AllRan());
    EXPECT_TRUE(advancedLocked) << "the advanced settings wait for \"advanced mode\"";
    EXPECT_EQ(NameOf(first), "Stage");
    // The first device keeps the plain name and the count for the later ones starts at 0, so three
    // equal names end as Stage, Stage#0 and Stage#1.
    EXPECT_EQ(NameOf(second), "Stage#0");
    EXPECT_EQ(NameOf(third), "Stage#1");
    QTabWidget* tabs = window_->DeviceTabs();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_TRUE(titles.contains("Stage#1")) << titles.join(",").toStdString();
}

} // namespace

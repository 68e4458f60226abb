#pragma once

// The main window's maintenance dialogs over its devices: the merger of planned and real devices,
// the auto renamer (whose free-name test the device settings use), the speaker manager and the
// speaker-changed notice. It owns the dialogs and their prompts.
// Threading: GUI thread, except ShowDeviceSpeakerChanged and SpeakerManagerFill, which carry a
// call from another thread over to the GUI thread.

#include "app/MergerC.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace device {
class GuiExecutor;
}
namespace shell {
class DeviceSystem;
}

namespace app {

class AutoRenameC;
class DeviceSpeakerChangedC;
class Prompter;
class SpeakerManagerC;
class TitledPrompts;

class MaintenanceDialogs {
public:
    struct Parts {
        QWidget& window;
        shell::DeviceSystem& devices;
        device::GuiExecutor& gui;
        const Prompter& prompter;
        // The main window's merge of the planned records into the real ones.
        MergerC::MergeLists merge;
    };

    explicit MaintenanceDialogs(Parts parts);
    ~MaintenanceDialogs();

    // Tools > "Merger" (devid -1: none preselected); the merge window's Close closes it too.
    void ShowMergerDlg(int devid);
    void CloseMergerDlg();
    // Tools > "Auto Renamer".
    void AutoRenameCB();
    bool IsDeviceNameOk(const std::string& name, int devid);
    // The speaker manager of the device, the channel preselected (-1 none); runs until closed.
    void SpeakerManagerFill(int devid, int channel);
    // The notice for the devices; returns when it is closed.
    void ShowDeviceSpeakerChanged(const std::vector<int>& devids);

    MergerC& Merger() { return *merger_; }
    AutoRenameC& AutoRename() { return *autoRename_; }
    SpeakerManagerC& SpeakerManager() { return *speakerManager_; }
    DeviceSpeakerChangedC& SpeakerChangedNotice() { return *notice_; }
    TitledPrompts& Prompts() { return *prompts_; }

private:
    Parts parts_;
    std::unique_ptr<TitledPrompts> prompts_;
    std::unique_ptr<MergerC> merger_;
    std::unique_ptr<AutoRenameC> autoRename_;
    std::unique_ptr<SpeakerManagerC> speakerManager_;
    std::unique_ptr<DeviceSpeakerChangedC> notice_;
};

} // namespace app

/*
 * Builds the merger, auto renamer, speaker manager and speaker-changed notice over one device
 * system and passes the main window's calls on to them. The shared prompts are made first, then
 * the dialogs that refer to them, and the merger is hooked to the device list only once it exists.
 * The callback given to the notice leads back into SpeakerManagerFill with channel -1, so it takes
 * the same thread check as outside callers.
 */
#include "app/MaintenanceDialogs.h"

#include "app/AutoRenameC.h"
#include "app/DeviceSpeakerChangedC.h"
#include "app/SpeakerManagerC.h"
#include "app/TitledPrompts.h"
#include "device/GuiExecutor.h"
#include "shell/DeviceSystem.h"

#include <QPointer>
#include <QWidget>

namespace app {

MaintenanceDialogs::MaintenanceDialogs(Parts parts)
    : parts_(std::move(parts)), prompts_(std::make_unique<TitledPrompts>(parts_.prompter))
{
    shell::DeviceSystem& devices = parts_.devices;
    merger_ = std::make_unique<MergerC>(&parts_.window, devices, parts_.merge, *prompts_);
    devices.SetDeviceListChanged([this] { merger_->DevicesChanged(); });
    autoRename_ = std::make_unique<AutoRenameC>(&parts_.window, devices.Names(), *prompts_);
    speakerManager_ = std::make_unique<SpeakerManagerC>(
        &parts_.window, [&devices](int devid) { return devices.FindDeviceHandler(devid); }, *prompts_);
    notice_ = std::make_unique<DeviceSpeakerChangedC>(
        &parts_.window, parts_.gui,
        [&devices](int devid, device::DeviceInfo& out) { return devices.GetDeviceInfo(devid, out) == 0; },
        [this](int devid) { SpeakerManagerFill(devid, -1); });
}

// The hook captures this and uses merger_, so it is taken out of the device system before the
// members are destroyed.
MaintenanceDialogs::~MaintenanceDialogs() { parts_.devices.SetDeviceListChanged({}); }

void MaintenanceDialogs::ShowMergerDlg(int devid) { merger_->Open(devid); }

void MaintenanceDialogs::CloseMergerDlg() { merger_->Close(); }

void MaintenanceDialogs::AutoRenameCB() { autoRename_->Execute(); }

bool MaintenanceDialogs::IsDeviceNameOk(const std::string& name, int devid)
{
    return parts_.devices.Names().IsDeviceNameFree(name, devid);
}

void MaintenanceDialogs::SpeakerManagerFill(int devid, int channel)
{
    if (!parts_.gui.IsGuiThread()) {
        // A device page's press on a connection's thread: the window opens on the GUI thread.
        QPointer<SpeakerManagerC> manager(speakerManager_.get());
        // The window may be gone by the time the posted call runs; the QPointer is then null and
        // the request is dropped.
        parts_.gui.Post(0, [manager, devid, channel] {
            if (manager)
                manager->SpeakerManagerFill(devid, channel);
        });
        return;
    }
    speakerManager_->SpeakerManagerFill(devid, channel);
}

void MaintenanceDialogs::ShowDeviceSpeakerChanged(const std::vector<int>& devids)
{
    notice_->ShowDeviceSpeakerChanged(devids);
}

} // namespace app

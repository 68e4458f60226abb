#pragma once

// The main window's side of the device tiles and menus, of the handlers' dialogs and of the
// rack designer link, for the devices of the device map. The designer and the maintenance
// dialogs come with their own subsystems; until then the designer holds no device and those
// entries only log. GUI thread only.

#include "device/DeviceDialogs.h"
#include "device/RackDesignerLink.h"
#include "device/ui/DeviceUiServices.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

class QTreeWidget;
class QWidget;

namespace shell {
class DeviceSystem;
struct MainSettings;
} // namespace shell

namespace app {

class DeviceUiHost final : public deviceui::DeviceUiServices, public device::DeviceDialogs, public device::RackDesignerLink {
public:
    DeviceUiHost(QWidget& window, const shell::MainSettings& settings, const std::set<std::string>& superUserTypes);

    // Set once the device map exists.
    void SetDevices(shell::DeviceSystem* devices) { devices_ = devices; }
    // The main window's daisy-chain tree and device type commands.
    struct WindowHooks {
        std::function<bool(int devid)> isDeviceNodeChecked;
        std::function<void(int devid)> invertDirection;
        std::function<void(int devid)> setDeviceType;
        std::function<void(int devid)> updateFirmware;
    };
    void SetWindowHooks(WindowHooks hooks) { hooks_ = std::move(hooks); }

    // DeviceUiServices.
    bool IsDebugMode() const override;
    bool IsManufacturerMode() const override;
    bool IsLibraryUser(const std::string& typeName) const override;
    bool UserCanEditPresetLibrary() const override;
    bool UserCanEditSpeakerLibrary() const override;
    bool HasDesignerCtrl(int) const override { return false; }
    bool IsDeviceNodeChecked(int devid) const override;
    QIcon MenuImage(int number) const override;
    QString Tr(const char* key) const override;
    int GetDeviceInfo(int devid, device::DeviceInfo& out) const override;
    bool IsDeviceNameOk(const std::string& name, int devid) const override;
    bool HasSpeakerChanges(int devid) override;
    void ShowDeviceSpeakerChanged(int devid) override;
    void RemoveDevice(int devid) override;
    void SetDeviceTypeCB(int devid) override;
    void InvertDirectionCB(int devid) override;
    void UpdateSingleFirmwareCB(int devid) override;
    void EditObjects(int devid) override;

    // DeviceDialogs.
    void EditDevice(int devid) override;
    void SpeakerManagerFill(int devid, int channel) override;

    // RackDesignerLink.
    // No rack designer yet: planned devices stand in the rack, and so do the devices placed
    // by the group rebuild and the real devices that took a planned one's place in a merge.
    // These three may be called from any thread (a merge runs on its own worker).
    bool IsPlacedInRack(int devid) const override;
    void SyncWithDevices(const std::set<int>&) override {}
    void UpdateCtrlDevice(int oldDevid, int newDevid) override;
    void PlaceDevice(int devid);
    // A real device taken out of the system leaves the rack.
    void UnplaceDevice(int devid);
    std::vector<int> GetDesignerDeviceValues(int) const override { return {}; }

private:
    void notAvailable(const char* what, int devid) const;

    QWidget& window_;
    const shell::MainSettings& settings_;
    const std::set<std::string>& superUserTypes_;
    shell::DeviceSystem* devices_ = nullptr;
    WindowHooks hooks_;
    mutable std::mutex placedLock_;
    std::set<int> placed_;
};

} // namespace app

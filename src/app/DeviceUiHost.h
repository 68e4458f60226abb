#pragma once

// The main window's side of the device tiles and menus, of the handlers' dialogs and of the
// rack designer link, for the devices of the device map. The designer and the maintenance
// dialogs come with their own subsystems; until then the designer holds no device and those
// entries only log. GUI thread only.

#include "device/DeviceDialogs.h"
#include "device/RackDesignerLink.h"
#include "device/ui/DeviceUiServices.h"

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

    // DeviceUiServices.
    bool IsDebugMode() const override;
    bool IsManufacturerMode() const override;
    bool IsLibraryUser(const std::string& typeName) const override;
    bool UserCanEditPresetLibrary() const override;
    bool UserCanEditSpeakerLibrary() const override;
    bool HasDesignerCtrl(int) const override { return false; }
    bool IsDeviceNodeChecked(int) const override { return false; }
    QIcon MenuImage(int number) const override;
    QString Tr(const char* key) const override;
    int GetDeviceInfo(int devid, device::DeviceInfo& out) const override;
    bool IsDeviceNameOk(const std::string& name, int devid) const override;
    bool HasSpeakerChanges(int devid) override;
    void ShowDeviceSpeakerChanged(int devid) override;
    void RemoveDevice(int devid) override;
    void SetDeviceTypeCB(int devid) override;
    void InvertDirectionCB(int) override {}
    void UpdateSingleFirmwareCB(int devid) override;
    void EditObjects(int devid) override;

    // DeviceDialogs.
    void EditDevice(int devid) override;
    void SpeakerManagerFill(int devid, int channel) override;

    // RackDesignerLink.
    bool IsPlacedInRack(int) const override { return false; }
    void SyncWithDevices(const std::set<int>&) override {}
    void UpdateCtrlDevice(int, int) override {}
    std::vector<int> GetDesignerDeviceValues(int) const override { return {}; }

private:
    void notAvailable(const char* what, int devid) const;

    QWidget& window_;
    const shell::MainSettings& settings_;
    const std::set<std::string>& superUserTypes_;
    shell::DeviceSystem* devices_ = nullptr;
};

} // namespace app

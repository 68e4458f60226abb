#pragma once

// The main window's side of the device tiles and menus and of the handlers' dialogs, for the
// devices of the device map. The device and maintenance dialogs are the window's, reached
// through its hooks. GUI thread only.

#include "device/DeviceDialogs.h"
#include "device/ui/DeviceUiServices.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class QTreeWidget;
class QWidget;

namespace shell {
class DeviceSystem;
struct MainSettings;
} // namespace shell

namespace app {

class Prompter;

class DeviceUiHost final : public deviceui::DeviceUiServices, public device::DeviceDialogs {
public:
    DeviceUiHost(QWidget& window, const Prompter& prompter, const shell::MainSettings& settings,
                 const std::set<std::string>& superUserTypes);

    // Set once the device map exists.
    void SetDevices(shell::DeviceSystem* devices) { devices_ = devices; }
    // The main window's daisy-chain tree, device type command and maintenance dialogs.
    struct WindowHooks {
        std::function<bool(int devid)> isDeviceNodeChecked;
        std::function<void(int devid)> invertDirection;
        std::function<void(int devid)> setDeviceType;
        // Whether the rack designer shows a tile of the device.
        std::function<bool(int devid)> hasDesignerTile;
        std::function<void(const QString& text)> showStatus;
        std::function<void(int devid)> showInfo;
        std::function<void(int devid)> editDevice;
        std::function<void(int devid)> editObjects;
        std::function<bool(const std::string& name, int devid)> isDeviceNameOk;
        std::function<void(const std::vector<int>& devids)> showSpeakerChanged;
    };
    void SetWindowHooks(WindowHooks hooks) { hooks_ = std::move(hooks); }
    // The dialogs of one device that later parts of the program bring; an entry whose dialog
    // is missing is disabled with a tip that says so.
    struct DialogHooks {
        std::function<void(int devid)> updateFirmware;
        std::function<void(int devid, int channel)> speakerManager;
    };
    void SetDialogHooks(DialogHooks hooks) { dialogs_ = std::move(hooks); }

    // DeviceUiServices.
    bool IsDebugMode() const override;
    bool IsManufacturerMode() const override;
    bool IsLibraryUser(const std::string& typeName) const override;
    bool UserCanEditPresetLibrary() const override;
    bool UserCanEditSpeakerLibrary() const override;
    bool HasDesignerCtrl(int devid) const override { return hooks_.hasDesignerTile && hooks_.hasDesignerTile(devid); }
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
    void ShowDeviceInfo(int devid) override;
    QString WhyNot(device::DeviceMenuAction action) const override;
    void ShowStatus(const QString& text) override;

    // DeviceUiServices and DeviceDialogs.
    void EditDevice(int devid) override;
    void SpeakerManagerFill(int devid, int channel) override;

private:

    QWidget& window_;
    const Prompter& prompter_;
    const shell::MainSettings& settings_;
    const std::set<std::string>& superUserTypes_;
    shell::DeviceSystem* devices_ = nullptr;
    WindowHooks hooks_;
    DialogHooks dialogs_;
};

} // namespace app

#pragma once

// What a device's tile and menus ask of the main window: user modes and settings, the state of
// the device tree and the rack designer, the menu images, and the main window's operations on
// one device. The application shell implements it. GUI thread only.

#include "device/DeviceInfo.h"
#include "device/DeviceMenuModel.h"

#include <QIcon>

#include <string>

namespace deviceui {

class DeviceUiServices {
public:
    virtual ~DeviceUiServices() = default;

    virtual bool IsDebugMode() const = 0;
    virtual bool IsManufacturerMode() const = 0;
    // Manufacturer mode, or a super user on a device type of the type-name index.
    virtual bool IsLibraryUser(const std::string& typeName) const = 0;
    virtual bool UserCanEditPresetLibrary() const = 0;
    virtual bool UserCanEditSpeakerLibrary() const = 0;
    // The rack designer shows an element for the device.
    virtual bool HasDesignerCtrl(int devid) const = 0;
    // The device's node in the device tree has child nodes.
    virtual bool IsDeviceNodeChecked(int devid) const = 0;
    virtual QIcon MenuImage(int number) const = 0;
    // The current language's text of an English key.
    virtual QString Tr(const char* key) const = 0;
    // 0 and the device's record; -1 when the main window has no such device.
    virtual int GetDeviceInfo(int devid, device::DeviceInfo& out) const = 0;
    // Not empty and not used by another device.
    virtual bool IsDeviceNameOk(const std::string& name, int devid) const = 0;

    virtual bool HasSpeakerChanges(int devid) = 0;
    virtual void ShowDeviceSpeakerChanged(int devid) = 0;
    virtual void RemoveDevice(int devid) = 0;
    virtual void SetDeviceTypeCB(int devid) = 0;
    virtual void InvertDirectionCB(int devid) = 0;
    virtual void UpdateSingleFirmwareCB(int devid) = 0;
    virtual void SpeakerManagerFill(int devid, int channel) = 0;
    virtual void EditObjects(int devid) = 0;
    // The main window's device information and device settings dialogs.
    virtual void ShowDeviceInfo(int devid) = 0;
    virtual void EditDevice(int devid) = 0;
    // Why the entry's work cannot be done in this program (its dialog is not there); empty
    // when it can. Such an entry is shown disabled with this text as its tip.
    virtual QString WhyNot(device::DeviceMenuAction) const { return {}; }
    // A short report of what a command started, in the window's status bar.
    virtual void ShowStatus(const QString&) {}
};

} // namespace deviceui

#pragma once

// What the device handler core needs of the main window, the network view and the rack
// designer. The application shell implements it; tests use a small fake.
// Threading: every call is made on the GUI thread, except GetGuiExecutor, GetIOCPPool,
// GetMaxRetries and the user-mode queries, which any thread may call.

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace iocp {
class IOCPPool;
}

namespace device {

class CDeviceHandler;
class DeviceTileView;
class GuiExecutor;

class AppServices {
public:
    virtual ~AppServices() = default;

    virtual GuiExecutor& GetGuiExecutor() = 0;
    virtual iocp::IOCPPool& GetIOCPPool() = 0;

    // User modes and settings.
    virtual bool IsDebugMode() const = 0;
    virtual bool IsManufacturerMode() const = 0;
    virtual int GetMaxRetries() const = 0;
    virtual bool IsClosing() const = 0;
    virtual bool IsShown() const = 0;

    // The device list of the main window.
    virtual void RemoveDeviceListEntry(int devid) = 0;
    virtual void SetDeviceListName(int devid, const std::string& name) = 0;
    virtual void RefreshDeviceList() = 0;
    // The per-device map of the main window.
    virtual void RemovePerDeviceEntries(int devid) = 0;

    // The device tree of the network pane.
    virtual int FindTreeRow(int devid) const = 0;
    virtual bool IsValidTreeRow(int row) const = 0;
    virtual void SetTreeRowHighlight(int row, bool on) = 0;
    virtual void RemoveTreeRow(int row) = 0;
    virtual void RefreshTree() = 0;

    // Dialogs.
    virtual void EditDevice(int devid) = 0;
    virtual void SpeakerManagerFill(int devid, int channel) = 0;

    // The device tile of a handler.
    virtual std::unique_ptr<DeviceTileView> CreateDeviceTile(CDeviceHandler& handler) = 0;

    // The rack designer.
    virtual bool IsPlacedInRack(int devid) const = 0;
    virtual void SyncWithDevices(const std::set<int>& devids) = 0;
    virtual void UpdateCtrlDevice(int oldDevid, int newDevid) = 0;
    virtual std::vector<int> GetDesignerDeviceValues(int devid) const = 0;
};

// The tile of one device in the device tree. GUI thread only.
class DeviceTileView {
public:
    virtual ~DeviceTileView() = default;
    virtual void SetIcon(const std::string& icon) = 0;
    virtual void Refresh() = 0;
    virtual void SetSelected(bool selected) = 0;
    // With the warning set, the lamp of a connected, online device shows yellow.
    virtual void SetWarning(bool) {}
};

} // namespace device

#pragma once

// What the device map asks of the main window's widgets: the pages, tabs, monitoring columns
// and device-tree nodes of a device. The application shell implements it with Qt widgets;
// tests record the calls. GUI thread only.

#include <string>

namespace device {
class CDeviceHandler;
class DeviceInfo;
class DeviceTileView;
} // namespace device

namespace shell {

class DeviceWindowView {
public:
    virtual ~DeviceWindowView() = default;

    // Builds (or refills) the device page and the monitor page of info.devid from the type's
    // templates and puts the monitor page into the monitoring list.
    virtual void CreateDevGUI(const device::DeviceInfo& info) = 0;
    // Adds the device page as a tab keyed by devid, zoomed like the window.
    virtual void AddDeviceTab(int devid, const std::string& caption) = 0;
    // Whether devid is a planned device, added without a device on the network: its tab and
    // monitoring column say so, and its readings are not shown as live ones. Told before the
    // device's pages and tab are made, and again whenever it changes.
    virtual void SetPlanned(int devid, bool planned) = 0;
    // The key of the visible device tab (0: the placeholder).
    virtual int CurrentDeviceTab() const = 0;
    virtual void ShowDeviceTab(int devid) = 0;
    // The icon name of a type for its tile; empty for the program's default icon.
    virtual std::string DeviceIconName(const std::string& typeName) const = 0;
    // Puts the device's tile into a node of the device tree; a tile press selects the device.
    virtual void AddDeviceNode(int devid, device::DeviceTileView& tile) = 0;
    // Removes the monitoring column and the monitor page of devid, if any.
    virtual void RemoveMonitor(int devid) = 0;
    virtual void RemoveDesignerTile(int devid) = 0;
    virtual void RefreshDeviceTree() = 0;
    // A note on the device at an address for the network view (another device answered there
    // in place of the known one).
    virtual void NoteNetworkDevice(const std::string& /*address*/, const std::string& /*note*/) {}
};

} // namespace shell

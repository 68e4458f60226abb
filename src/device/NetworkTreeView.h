#pragma once

// The device tree of the network pane as a device handler uses it: its own row (found by device
// key), the identify blink of that row, and the device's tile. Implemented by the application
// shell. GUI thread only.

#include <memory>
#include <string>

namespace device {

class CDeviceHandler;

// The tile of one device in the device tree.
class DeviceTileView {
public:
    virtual ~DeviceTileView() = default;
    virtual void SetIcon(const std::string& icon) = 0;
    virtual void Refresh() = 0;
    virtual void SetSelected(bool selected) = 0;
    // With the warning set, the lamp of a connected, online device shows yellow.
    virtual void SetWarning(bool) {}
    // Another device (serial) answers at the device's address in place of its own (ownSerial);
    // serial 0: none does. The tile warns and says so.
    virtual void SetReplacingSerial(int /*serial*/, int /*ownSerial*/) {}
};

class NetworkTreeView {
public:
    virtual ~NetworkTreeView() = default;

    // -1 when the device has no row.
    virtual int FindTreeRow(int devid) const = 0;
    virtual bool IsValidTreeRow(int row) const = 0;
    virtual void SetTreeRowHighlight(int row, bool on) = 0;
    virtual void RemoveTreeRow(int row) = 0;
    virtual void RefreshTree() = 0;
    virtual std::unique_ptr<DeviceTileView> CreateDeviceTile(CDeviceHandler& handler) = 0;
};

} // namespace device

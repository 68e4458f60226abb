#pragma once

// The main window's device list and per-device map, as a device handler updates them when it
// is renamed or leaves the system. Implemented by the application shell. GUI thread only.

#include <string>

namespace device {

class DeviceListView {
public:
    virtual ~DeviceListView() = default;

    virtual void RemoveDeviceListEntry(int devid) = 0;
    virtual void SetDeviceListName(int devid, const std::string& name) = 0;
    virtual void RefreshDeviceList() = 0;
    virtual void RemovePerDeviceEntries(int devid) = 0;
};

} // namespace device

#pragma once

// What a device handler asks of the rack designer: whether its device is placed, keeping the
// designer in step when devices come, go or take each other over, and the designer's values
// for the device's group verification. Implemented by the application shell. GUI thread only.

#include <set>
#include <vector>

namespace device {

class RackDesignerLink {
public:
    virtual ~RackDesignerLink() = default;

    virtual bool IsPlacedInRack(int devid) const = 0;
    virtual void SyncWithDevices(const std::set<int>& devids) = 0;
    virtual void UpdateCtrlDevice(int oldDevid, int newDevid) = 0;
    virtual std::vector<int> GetDesignerDeviceValues(int devid) const = 0;
};

} // namespace device

#pragma once

// The program's devices and groups as the system file, the group rebuild and the merge see
// them: the device map and the group map of the main window.
// Threading: GUI thread; MergeDevice also from the merge window's worker.

#include "sysfile/SystemDevices.h"


namespace shell {

class DeviceSystem;
class GroupSystem;

class DeviceSystemFileLink final : public sysfile::SystemDevices {
public:
    DeviceSystemFileLink(DeviceSystem& devices, GroupSystem& groups) : devices(devices), groups(groups) {}

    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override;
    device::CDeviceHandler* FindDeviceHandler(int devid) override;
    int GUI_AddDevice(device::DeviceInfo& info, bool isVirtual) override;
    void RemoveAllDevices() override;
    int MergeDevice(int virtualDevid, int realDevid) override;
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override;
    device::CGroupHandler2* FindGroupHandler(int groupid) override;
    int GUI_AddGroup(device::GroupInfo& info) override;
    int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel) override;

private:
    DeviceSystem& devices;
    GroupSystem& groups;
};

} // namespace shell

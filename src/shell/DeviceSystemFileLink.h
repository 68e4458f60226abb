#pragma once

// The program's devices and groups as the system file, the group rebuild and the merge see
// them: the device map and the group map of the main window. The program has no rack designer
// yet: the designer part of a system file is empty, and placing a device's tile puts the device
// into the rack through the place callback.
// Threading: GUI thread; MergeDevice also from the merge window's worker.

#include "sysfile/SystemDevices.h"

#include <functional>

namespace shell {

class DeviceSystem;
class GroupSystem;

class DeviceSystemFileLink final : public sysfile::SystemDevices, public sysfile::SystemDesigner {
public:
    // place: puts a device into the rack (the group rebuild places the devices of a loaded file);
    // unplace takes a real device out of it when the system is cleared.
    DeviceSystemFileLink(DeviceSystem& devices, GroupSystem& groups, std::function<void(int devid)> place,
                         std::function<void(int devid)> unplace = {})
        : devices(devices), groups(groups), place(std::move(place)), unplace(std::move(unplace))
    {
    }

    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override;
    device::CDeviceHandler* FindDeviceHandler(int devid) override;
    int GUI_AddDevice(device::DeviceInfo& info, bool isVirtual) override;
    void RemoveAllDevices() override;
    int MergeDevice(int virtualDevid, int realDevid) override;
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override;
    device::CGroupHandler2* FindGroupHandler(int groupid) override;
    int GUI_AddGroup(device::GroupInfo& info) override;
    int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel) override;

    std::string GetXML() override { return "<GUI-Objects></GUI-Objects>"; }
    int ParseXML(pugi::xml_node guiObjects) override;
    void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>&) override;
    // Without a designer the tile is only the group itself: it is added to the group map, so
    // that the devices' channels can join it.
    void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) override;

private:
    DeviceSystem& devices;
    GroupSystem& groups;
    std::function<void(int)> place;
    std::function<void(int)> unplace;
};

} // namespace shell

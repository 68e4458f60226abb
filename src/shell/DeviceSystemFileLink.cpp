#include "shell/DeviceSystemFileLink.h"

#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "device/CDeviceHandler.h"

namespace shell {

std::vector<device::CDeviceHandler*> DeviceSystemFileLink::GetDeviceHandlers()
{
    std::vector<device::CDeviceHandler*> out;
    devices.ForEachHandler([&out](device::CDeviceHandler& handler) { out.push_back(&handler); });
    return out;
}

device::CDeviceHandler* DeviceSystemFileLink::FindDeviceHandler(int devid) { return devices.FindDeviceHandler(devid); }

// A planned device of a file stored while its product had the unknown type is that product's.
int DeviceSystemFileLink::GUI_AddDevice(device::DeviceInfo& info, bool isVirtual)
{
    if (isVirtual)
        info.Type = devices.TypeOfStoredDevice(info.Type, info.DevName);
    return devices.GUI_AddDevice(info, isVirtual);
}

// Planned devices are deleted; real devices stay on the network, out of the system and its
// groups, so that they can be merged into or rebuilt from afterwards. Each group leaves as a
// removed one does, with its tab, page, designer tile and objects; what its members keep of it
// on the devices is the caller's answer.
void DeviceSystemFileLink::RemoveAllDevices()
{
    for (int groupid : groups.GetGroupIds())
        groups.GUI_RemoveGroup(groupid, true, false, false);
    devices.SetNotificationEnabled(false);
    for (int devid : devices.GetDeviceIds()) {
        device::CDeviceHandler* handler = devices.FindDeviceHandler(devid);
        if (!handler)
            continue;
        const bool physical = handler->IsPhysical();
        if (physical && !handler->IsPlacedInRack())
            continue;
        devices.RemoveDeviceFromSystem(devid, 1, false, 0);
    }
    devices.SetNotificationEnabled(true);
}

int DeviceSystemFileLink::MergeDevice(int virtualDevid, int realDevid)
{
    return devices.MergeDevice(virtualDevid, realDevid);
}

std::vector<device::CGroupHandler2*> DeviceSystemFileLink::GetGroupHandlers()
{
    std::vector<device::CGroupHandler2*> out;
    for (int groupid : groups.GetGroupIds())
        if (device::CGroupHandler2* group = groups.FindGroupHandler(groupid))
            out.push_back(group);
    return out;
}

device::CGroupHandler2* DeviceSystemFileLink::FindGroupHandler(int groupid) { return groups.FindGroupHandler(groupid); }

int DeviceSystemFileLink::GUI_AddGroup(device::GroupInfo& info) { return groups.GUI_AddGroup(info); }

int DeviceSystemFileLink::Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel)
{
    return groups.Group_AddDevice(devid, group, channel);
}

} // namespace shell

/*
 * Gives the renamer a fresh list of the device map's devices and passes new names back to it,
 * keeping no names of its own.
 */
#include "shell/DeviceSystemNames.h"

#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "shell/DeviceSystem.h"

namespace shell {

namespace {
constexpr int kShownNameSid = 15;
} // namespace

std::vector<NamedDevice> DeviceSystemNames::ListDevices()
{
    std::vector<NamedDevice> devices;
    devices_.ForEachHandler([&devices](device::CDeviceHandler& handler) {
        devices.push_back({handler.GetDeviceKey(), handler.IsPhysical(), handler.GetUserName()});
    });
    return devices;
}

bool DeviceSystemNames::ReadShownName(int devid, std::string& name)
{
    const device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid);
    std::vector<char> chars;
    // An unknown device or a nonzero read result returns false, with name left as the caller had
    // it.
    if (!handler || handler->GetObjValueChars(devid, device::DeviceObject::kHandlerControl, kShownNameSid, chars) != 0)
        return false;
    // The text ends at the first NUL, or at the end of the buffer if there is none.
    name.assign(chars.begin(), std::find(chars.begin(), chars.end(), '\0'));
    return true;
}

void DeviceSystemNames::SetDeviceName(int devid, const std::string& name) { devices_.SetDeviceName(devid, name); }

} // namespace shell

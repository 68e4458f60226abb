#pragma once

// The device names as the renamer sees them: the devices in the order of the device map, each
// with its kind and user name, the name its name object (60001, 15) shows, and the renaming.
// Threading: the caller's (the GUI thread in the program).

#include <string>
#include <vector>

namespace shell {

struct NamedDevice {
    int devid = -1;
    bool physical = false;
    std::string userName;
};

class NamedDevices {
public:
    virtual ~NamedDevices() = default;
    virtual std::vector<NamedDevice> ListDevices() = 0;
    // The text of the device's name object up to its first zero byte; false when the device or
    // the object is missing.
    virtual bool ReadShownName(int devid, std::string& name) = 0;
    // Gives the device the name (user name and name objects, written to a real device).
    virtual void SetDeviceName(int devid, const std::string& name) = 0;
};

} // namespace shell

#pragma once

// The device settings of one device as its dialog shows them (name, serial number, connection
// type, COM port, address) and the changes an accepted dialog makes: the name checked, filtered
// and given to the device's name objects, the connection and serial number of the device record.
// Threading: GUI thread (the handler's name operation publishes through the hub there).

#include "device/DeviceInfo.h"

#include <functional>
#include <string>

namespace device {
class CDeviceHandler;
}

namespace shell {

inline constexpr int kDeviceNameLength = 16;
inline constexpr int kComPorts = 30;
// The address a connection type starts with when the user chooses it.
inline constexpr const char* kComAddressPreset = "1";
inline constexpr const char* kEthernetAddressPreset = "192.168.10.10";
inline constexpr const char* kNoAddress = "----";

struct DeviceSettingsForm {
    std::string name;
    int serial = -1;
    int conType = device::ConNotSet; // -1 "----", 0 "COM", 1 "ETHERNET"
    int port = 1;                    // COM port 1 to 30
    std::string address;
};

// Which fields the user may change: a connected device only its name, a real one not its
// serial number and connection.
struct DeviceSettingsAccess {
    bool connectionEditable = true; // "serial", "address", "PORT", "ConType"
    bool typeNameEnabled = true;
};

DeviceSettingsForm DeviceSettingsFormOf(const device::DeviceInfo& info);
DeviceSettingsAccess DeviceSettingsAccessOf(bool physical, bool connected);
// The address text a newly chosen connection type starts with.
std::string AddressPresetFor(int conType);
// The COM port choice is shown for a COM connection only.
inline bool IsPortShown(int conType) { return conType == device::ConCom; }

enum class DeviceSettingsResult { Stored, BadName, NameUsed };

using NameCheck = std::function<bool(const std::string& name, int devid)>;

// The accepted dialog's changes: nothing when the filtered name is empty or used by another
// device; else the name (when it changed) to the device's name objects, then the connection by
// its type (an unreadable Ethernet address keeps the old one), the serial number, and the
// filtered name as the record's user name.
DeviceSettingsResult ApplyDeviceSettings(device::CDeviceHandler& handler, const DeviceSettingsForm& form,
                                         const NameCheck& isNameOk);

} // namespace shell

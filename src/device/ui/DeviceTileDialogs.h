#pragma once

// The tile's edit dialog (name, type name, serial and connection of a device) and its
// read-only information dialog. GUI thread only.

#include <string>

namespace deviceui {

class DeviceCtrl;

// What the edit dialog holds when the user presses OK.
struct DeviceEditValues {
    std::string name;
    std::string serial;
    int conType = -1; // -1 "----", 0 "COM", 1 "ETHERNET"
    int port = 1;
    std::string address;
};

enum class DeviceEditResult { Stored, BadName, NameUsed };

// The factory address an Ethernet connection of a planned device starts with.
inline constexpr const char* kFactoryAddress = "192.168.10.10";

// Stores the values of an accepted edit dialog into the device; nothing when the name is refused.
DeviceEditResult ApplyDeviceEdit(DeviceCtrl& tile, const DeviceEditValues& values);

void RunDeviceEditDialog(DeviceCtrl& tile);
void RunDeviceInfoDialog(DeviceCtrl& tile);

} // namespace deviceui

#pragma once

// What the scan dialogs need of the main window and the network view.

#include "comm/PingListEntry.h"
#include "netscan/AddressPlans.h"
#include "netscan/ScanRun.h"
#include "tools/ToolText.h"

#include <functional>
#include <string>
#include <vector>

namespace netscan {
class AddressTable;
}

namespace tools {

struct ScanDialogServices {
    netscan::ScanServices scan;
    const netscan::AddressTable& addresses;
    // The discovery list, only the entries the device filter accepts.
    std::function<std::vector<comm::PingListEntry>()> acceptedPingList = {};
    // The range the dialog proposes as it opens, from the devices discovery found that it counts
    // (none: the range set on it).
    std::function<netscan::ScanRange(const std::vector<comm::PingListEntry>&)> proposeRange = {};
    // The number of maker devices with an invalid address, as the network view counted them.
    std::function<int()> invalidAddressCount = {};
    // Opens the network view (called after the dialog has ended).
    std::function<void()> openNetworkView = {};
    // Hands the scan's results to device creation (called after the dialog has ended).
    std::function<void(netscan::ScanResults)> createDevices = {};
    std::function<bool()> isManufacturerMode = {};
    // Whether the system can add a found device (its type is one the program drives); none: all.
    std::function<bool(const device::DeviceInfo&)> canAdd = {};
    // Manufacturer id, debug mode and the loopback switch of the program.
    netscan::ScanRunConfig config = {};
    Prompts prompts = Prompts::MessageBoxes();
};

// The type text of a found device in the scan results: its type name, marked when the system
// cannot add it.
std::string FoundTypeText(const ScanDialogServices& services, const device::DeviceInfo& info);

// "%02x:%02x:%02x:%02x:%02x:%02x" of six bytes, else empty.
std::string MacText(const std::vector<std::uint8_t>& mac);
// The sender addresses of the entries, in list order.
std::vector<std::string> SenderAddresses(const std::vector<comm::PingListEntry>& entries);

} // namespace tools

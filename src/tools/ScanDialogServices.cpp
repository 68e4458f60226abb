/*
 * Small conversions that turn discovery and scan data into the texts and address lists the scan
 * dialogs use.
 */
#include "tools/ScanDialogServices.h"

#include <cstdio>

namespace tools {

std::string FoundTypeText(const ScanDialogServices& services, const device::DeviceInfo& info)
{
    if (services.canAdd && !services.canAdd(info))
        return info.DevName + " " + Tr("(not supported)").toStdString();
    return info.DevName;
}

std::string MacText(const std::vector<std::uint8_t>& mac)
{
    if (mac.size() != 6)
        return {};
    // Six pairs of digits and five colons make 17 characters, and the terminating zero makes 18. A
    // byte of 5 is padded to "05".
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

std::vector<std::string> SenderAddresses(const std::vector<comm::PingListEntry>& entries)
{
    std::vector<std::string> addresses;
    for (const comm::PingListEntry& entry : entries)
        addresses.push_back(entry.ip);
    return addresses;
}

} // namespace tools

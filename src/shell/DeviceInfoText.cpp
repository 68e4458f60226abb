/*
 * Turns a device record into display texts paired with field names. DeviceInfoTexts unpacks the
 * packed date and hardware version and converts the other numbers directly, while
 * DaisyChainEntryText joins the user name and connection text for a list.
 */
#include "shell/DeviceInfoText.h"

namespace shell {

namespace {

std::string pair(std::uint32_t first, std::uint32_t second)
{
    return std::to_string(first) + "." + std::to_string(second);
}

} // namespace

std::vector<std::pair<std::string, std::string>> DeviceInfoTexts(const device::DeviceInfo& info)
{
    // Unsigned, so that the shifts bring in no sign bits. The top byte comes first, then the next
    // byte, then the low half: 0x0F0307E8 reads 15.3.2024.
    const auto date = static_cast<std::uint32_t>(info.Date);
    // The low half is shown before the high half, so 0x00020001 reads 1.2.
    const auto hardware = static_cast<std::uint32_t>(info.HwVersion);
    return {
        {"devtypename", info.DevName},
        {"kennung", std::to_string(info.Kennung)},
        {"hwversion", pair(hardware & 0xFFFF, hardware >> 16)},
        {"date", std::to_string(date >> 24) + "." + std::to_string((date >> 16) & 0xFF) + "." +
                     std::to_string(date & 0xFFFF)},
        {"devid", std::to_string(info.devid)},
        {"username", info.UserName},
        {"libname", info.LibName},
        {"serial", std::to_string(info.Serial)},
        {"swversion", std::to_string(info.HwVersion) + "." + std::to_string(info.SwVersion)},
        {"type", std::to_string(info.Type)},
        {"conname", info.Con.Text},
        // The address as one signed number; the dotted form stands in the connection text.
        {"address", std::to_string(static_cast<std::int32_t>(info.Con.Ip))},
        {"nvaname", info.Name},
    };
}

std::string DaisyChainEntryText(const device::DeviceInfo& info) { return info.UserName + ": " + info.Con.Text; }

} // namespace shell

#include "netscan/AddressPlans.h"

#include "model/StringHelpers.h"
#include "netscan/NetscanConstants.h"
#include "netscan/TextParts.h"

#include <cstdint>

namespace netscan {

namespace {

std::uint32_t Pack(const std::vector<int>& parts)
{
    return static_cast<std::uint32_t>(parts[0]) << 24 | static_cast<std::uint32_t>(parts[1]) << 16
           | static_cast<std::uint32_t>(parts[2]) << 8 | static_cast<std::uint32_t>(parts[3]);
}

std::string Dotted(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "."
           + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

} // namespace

RangePlan EnumerateRange(const std::string& from, const std::string& to)
{
    RangePlan plan;
    std::vector<int> fromParts;
    std::vector<int> toParts;
    if (!model::ParseIPv4(from, fromParts)) {
        plan.error = RangePlan::BadFrom;
        return plan;
    }
    if (!model::ParseIPv4(to, toParts)) {
        plan.error = RangePlan::BadTo;
        return plan;
    }
    std::uint32_t first = Pack(fromParts);
    std::uint32_t last = Pack(toParts);
    if (last < first)
        std::swap(first, last);
    for (std::uint64_t address = first; address <= last; ++address) {
        const std::uint32_t host = address & 0xFF;
        if (host == 255 || (host == 0 && address != first))
            continue;
        plan.addresses.push_back(Dotted(static_cast<std::uint32_t>(address)));
        if (plan.addresses.size() >= kMaxRangeAddresses)
            break;
    }
    return plan;
}

std::vector<std::string> ConnectorScanAddresses(const std::vector<std::string>& connectorIps,
                                                const std::function<bool(const std::string&)>& isForeign)
{
    std::vector<std::string> addresses;
    for (const std::string& ip : connectorIps) {
        const std::vector<std::string> parts = SplitAt(ip, '.');
        if (parts.size() != 4)
            continue;
        const std::string prefix = parts[0] + "." + parts[1] + "." + parts[2] + ".";
        for (int host = 0; host <= 254; ++host) {
            const std::string hostText = std::to_string(host);
            if (hostText == parts[3])
                continue;
            const std::string address = prefix + hostText;
            if (isForeign && isForeign(address))
                continue;
            addresses.push_back(address);
            if (addresses.size() > kMaxConnectorScanAddresses)
                return addresses;
        }
    }
    return addresses;
}

} // namespace netscan

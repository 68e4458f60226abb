/*
 * Builds adaptor lines for the loopback subnets in which maker devices stand. One pass over the
 * rows collects the distinct prefixes, a second collects the occupied addresses, and each prefix
 * then gets a free host number. All lines share one interface index.
 */
#include "netscan/LoopbackAdapters.h"

#include "netscan/AdapterTable.h"
#include "netscan/ConnectorTable.h"
#include "platform/Ipv4Address.h"

#include <algorithm>
#include <set>

namespace netscan {

namespace {

constexpr int kFirstHost = 1;
constexpr int kLastHost = 254;
constexpr const char* kSubnetMask = "255.255.255.0";

std::string LoopbackIndex(const AddressTable& table)
{
    // Falls through to "1" when the table cannot be read or has no loopback row with a usable
    // index.
    if (const auto rows = table.Read())
        for (const AddressTableRow& row : *rows)
            if (row.address == platform::kIpv4Loopback && row.index >= 0)
                return std::to_string(row.index);
    return "1";
}

bool IsLoopbackAddress(const std::string& ip)
{
    const auto address = platform::ParseIpv4(ip);
    return address && platform::IsLoopback(*address);
}

} // namespace

std::vector<std::string> LoopbackAdapterLines(const AddressTable& table, const std::vector<DeviceRow>& rows)
{
    std::vector<std::string> prefixes;
    for (const DeviceRow& row : rows)
        if (row.IsMaker() && IsLoopbackAddress(row.ip))
            if (const std::string prefix = PrefixOf(row.ip); std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
                prefixes.push_back(prefix);
    if (prefixes.empty())
        return {};
    // Rows of other devices count here too, since their addresses are just as occupied.
    std::set<std::string> taken;
    for (const DeviceRow& row : rows)
        taken.insert(row.ip);
    const std::string index = LoopbackIndex(table);
    std::vector<std::string> lines;
    for (const std::string& prefix : prefixes) {
        int host = kFirstHost;
        while (host < kLastHost && taken.count(prefix + std::to_string(host)))
            ++host;
        lines.push_back(index + "," + prefix + std::to_string(host) + "," + kSubnetMask + ","
                        + AddressTypeText(AddressPrimary, true));
    }
    return lines;
}

} // namespace netscan

/*
 * Turns the rows of an address table into text lines, reading the table anew for each list and
 * keeping nothing between calls. SystemAddressTable builds the rows from the system's interfaces
 * and folds their state into one type word. The two list functions share one loop, whose single
 * switch selects both the row filter and the wording of the type.
 */
#include "netscan/ConnectorTable.h"

#include "platform/Ipv4Address.h"
#include "platform/LocalInterfaces.h"

namespace netscan {

namespace {

std::string RowLine(const AddressTableRow& row, bool withFlags)
{
    return std::to_string(row.index) + "," + platform::FormatIpv4(row.address) + ","
           + platform::FormatIpv4(row.mask) + "," + AddressTypeText(row.type, withFlags);
}

bool CanBeConnector(std::uint32_t address)
{
    return address != platform::kIpv4Loopback && address != 0
           && address != platform::kIpv4LimitedBroadcast;
}

std::vector<std::string> Lines(const AddressTable& table, bool connectorsOnly)
{
    std::vector<std::string> lines;
    const auto rows = table.Read();
    // A table that cannot be read gives the same empty list as a table without rows, so callers
    // cannot tell the two apart.
    if (!rows)
        return lines;
    for (const AddressTableRow& row : *rows) {
        // Rows with a negative index are left out of both lists.
        if (row.index < 0 || (connectorsOnly && !CanBeConnector(row.address)))
            continue;
        // connectorsOnly also serves as withFlags, so flag suffixes appear in the connector list
        // alone.
        lines.push_back(RowLine(row, connectorsOnly));
    }
    return lines;
}

std::uint32_t TypeWordOf(const platform::LocalInterface& local)
{
    // The values are single bits that add up: primary 1 and dynamic 4 give 5, which is
    // AddressDynamicPrimary.
    std::uint32_t type = local.isSecondary ? 0u : std::uint32_t{AddressPrimary};
    if (local.isDynamic)
        type |= AddressDynamic;
    if (!local.hasCarrier)
        type |= AddressDisconnected;
    if (local.isTransient)
        type |= AddressTransient;
    return type;
}

} // namespace

std::string AddressTypeText(std::uint32_t type, bool withFlags)
{
    // The whole word is compared, not its bits. Type 9 (primary without carrier) matches no case,
    // so its text is made from the number and, with flags, both suffixes.
    switch (type) {
    case AddressPrimary: return "primary IP";
    case AddressDynamic: return "dynamic IP";
    case AddressDynamicPrimary: return "dynamic primary IP";
    case AddressDisconnected: return "disconnected IF";
    case AddressDeleted: return "address deleted";
    case AddressTransient: return "transcient address";
    default: break;
    }
    std::string text = "unkown(" + std::to_string(type) + ")";
    if (withFlags && (type & AddressPrimary))
        text += " Primary IP";
    if (withFlags && (type & AddressDisconnected))
        text += " Disconnected";
    return text;
}

std::optional<std::vector<AddressTableRow>> SystemAddressTable::Read() const
{
    const auto interfaces = platform::GetLocalIPv4Interfaces();
    if (!interfaces)
        return std::nullopt;
    std::vector<AddressTableRow> rows;
    for (const platform::LocalInterface& local : *interfaces)
        rows.push_back({static_cast<std::int32_t>(local.index), local.address, local.netmask, TypeWordOf(local)});
    return rows;
}

std::vector<std::string> GetConnectorList(const AddressTable& table) { return Lines(table, true); }

std::vector<std::string> GetAddressList(const AddressTable& table) { return Lines(table, false); }

} // namespace netscan

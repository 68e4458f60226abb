/*
 * Works out which IPv4 addresses a scan should probe, from a typed range, from the loopback
 * devices already discovered, or from the PC's own connectors, and filters a list down to the
 * subnets the PC is on. Addresses are handled as 32-bit numbers with the first octet on top, so
 * numeric order is address order and masks apply directly; Dotted turns them back into text.
 * ClassifyTypedAddress judges text while it is being typed, and EnumerateRange accepts only what
 * it calls Complete.
 */
#include "netscan/AddressPlans.h"

#include "base/Log.h"
#include "netscan/ConnectorTable.h"

#include "model/StringHelpers.h"
#include "netscan/NetscanConstants.h"
#include "platform/Ipv4Address.h"

#include <algorithm>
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

constexpr int kAddressParts = 4;
// The range proposed under the loopback switch when discovery has found no device.
constexpr std::uint32_t kLoopbackFallbackFrom = 0x7F000001; // 127.0.0.1
constexpr std::uint32_t kLoopbackFallbackTo = 0x7F0000FE;   // 127.0.0.254
constexpr int kMostDigits = 3;
constexpr int kLargestPart = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The numbers of a complete typed address.
bool ParseTypedAddress(const std::string& text, std::vector<int>& parts)
{
    if (ClassifyTypedAddress(text) != TypedAddress::Complete)
        return false;
    // Pack reads four parts without looking at the size, so the count is settled here.
    return model::ParseIPv4(text, parts) && parts.size() == kAddressParts;
}

} // namespace

// Incomplete means that more typing can still finish the address: empty text, "192.168." and
// "10.0.0" are Incomplete, while "10..1", "256" and "1.2.3.4." are Wrong. Blanks are accepted at
// the ends only.
TypedAddress ClassifyTypedAddress(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    int parts = 1;
    int digits = 0;
    int value = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '.') {
            if (digits == 0 || ++parts > kAddressParts)
                return TypedAddress::Wrong;
            digits = 0;
            value = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // The check after each digit also keeps value small: it cannot overflow, however long
            // the text is.
            if (++digits > kMostDigits || value > kLargestPart)
                return TypedAddress::Wrong;
        } else {
            return TypedAddress::Wrong;
        }
    }
    return parts == kAddressParts && digits > 0 ? TypedAddress::Complete : TypedAddress::Incomplete;
}

RangePlan EnumerateRange(const std::string& from, const std::string& to)
{
    RangePlan plan;
    std::vector<int> fromParts;
    std::vector<int> toParts;
    if (!ParseTypedAddress(from, fromParts)) {
        plan.error = RangePlan::BadFrom;
        return plan;
    }
    if (!ParseTypedAddress(to, toParts)) {
        plan.error = RangePlan::BadTo;
        return plan;
    }
    std::uint32_t first = Pack(fromParts);
    std::uint32_t last = Pack(toParts);
    // The ends may be typed in either order.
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

ScanRange ProposedScanRange(const ScanRange& kept, bool loopbackOnly, const std::vector<std::string>& discovered)
{
    if (!loopbackOnly)
        return kept;
    const auto from = platform::ParseIpv4(kept.from);
    const auto to = platform::ParseIpv4(kept.to);
    const bool keptOnLoopback = from && to && platform::IsLoopback(*from) && platform::IsLoopback(*to);
    // The fallback was proposed for want of devices, not chosen: kept, it gives way to them.
    const bool keptFallback = from == kLoopbackFallbackFrom && to == kLoopbackFallbackTo;
    if (keptOnLoopback && !keptFallback)
        return kept;
    std::vector<std::uint32_t> found;
    for (const std::string& text : discovered)
        if (const auto address = platform::ParseIpv4(text); address && platform::IsLoopback(*address))
            found.push_back(*address);
    if (found.empty())
        return {Dotted(kLoopbackFallbackFrom), Dotted(kLoopbackFallbackTo)};
    const std::uint32_t lowest = *std::min_element(found.begin(), found.end());
    std::uint32_t highest = lowest;
    // The difference cannot wrap, since lowest is the minimum. A device too far above it is left
    // out instead of stretching the range past what EnumerateRange would list.
    for (const std::uint32_t address : found)
        if (address - lowest < kMaxRangeAddresses && address > highest)
            highest = address;
    return {Dotted(lowest), Dotted(highest)};
}

std::vector<std::string> ConnectorScanAddresses(const std::vector<ConnectorAddress>& connectors,
                                                const std::function<bool(const std::string&)>& isForeign)
{
    std::vector<std::string> addresses;
    for (const ConnectorAddress& connector : connectors) {
        const auto own = platform::ParseIpv4(connector.ip);
        const auto mask = platform::ParseIpv4(connector.mask);
        if (!own || !mask)
            continue;
        const std::uint32_t network = *own & *mask;
        const std::uint32_t broadcast = network | ~*mask;
        for (std::uint32_t host = 0; host <= 254; ++host) {
            const std::uint32_t address = (*own & 0xFFFFFF00u) | host;
            // Outside its subnet a probe would leave through another interface or a gateway.
            if (address == *own || (address & *mask) != network || address == broadcast)
                continue;
            const std::string text = Dotted(address);
            if (isForeign && isForeign(text))
                continue;
            addresses.push_back(text);
            if (addresses.size() > kMaxConnectorScanAddresses)
                return addresses;
        }
    }
    return addresses;
}

std::vector<std::string> AddressesInAdapterSubnets(const std::vector<std::string>& addresses,
                                                   const AddressTable& adapters, bool loopbackOnly)
{
    // The adapter table is not read for loopback. If reading it yields nothing, no subnet matches
    // and every address is dropped.
    const auto rows = loopbackOnly ? std::nullopt : adapters.Read();
    const auto inSubnet = [&](std::uint32_t address) {
        if (loopbackOnly)
            return platform::IsLoopback(address);
        for (const AddressTableRow& row : rows.value_or(std::vector<AddressTableRow>{}))
            if (row.address != 0 && (address & row.mask) == (row.address & row.mask))
                return true;
        return false;
    };
    std::vector<std::string> kept;
    for (const std::string& text : addresses) {
        const auto address = platform::ParseIpv4(text);
        // Text that does not parse is dropped and logged just like an address outside the subnets.
        if (address && inSubnet(*address))
            kept.push_back(text);
        else
            SV_LOG(base::LogInfo, "ScanDialog2C::QuickSCanCB: not in a subnet of this PC, not probed: ", text);
    }
    return kept;
}

} // namespace netscan

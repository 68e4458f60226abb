/*
 * Finds the MAC address and the host name of an IPv4 address and reports failure as a placeholder
 * text instead of an error. Callers have to compare with "0" or "---" to notice it. Host name
 * calls share one lookup object, created on the first call with a valid address.
 */
#include "comm/NetworkProbes.h"

#include "platform/Ipv4Address.h"
#include "platform/NeighbourTable.h"
#include "platform/ReverseNameLookup.h"

namespace comm {
namespace {

constexpr const char* kNoMac = "0";
constexpr const char* kNoHostName = "---";

} // namespace

std::string GetMacAddressOf(const std::string& ip, int timeoutMs)
{
    const auto address = platform::ParseIpv4(ip);
    if (!address)
        return kNoMac;
    const auto mac = platform::ResolveNeighbourMac(*address, timeoutMs);
    if (!mac)
        return kNoMac;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : *mac) {
        // High half first: 0x2B gives 2 and then 11, written as "2B".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string GetHostNameOf(const std::string& ip, std::chrono::milliseconds wait)
{
    const auto address = platform::ParseIpv4(ip);
    if (!address)
        return kNoHostName;
    // Lookups that outlive their caller's wait finish here; joined at program exit.
    static platform::ReverseNameLookup lookup;
    return lookup.Lookup(*address, wait).value_or(kNoHostName);
}

} // namespace comm

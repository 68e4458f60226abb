/*
 * Gathers one record per network interface, with its addresses, type and gateway as text.
 * getifaddrs lists an interface once for each of its addresses, so EnumAdapters merges entries of
 * the same name into one record, then adds gateways from the routing table in a second pass. The
 * type takes two steps: IanaType maps the Linux hardware type to an IANA number, and
 * InterfaceTypeText turns that number into a word, using the description to tell wireless from
 * wired.
 */
#include "platform/NetworkAdapters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr std::size_t kMacBytes = 6;

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The IANA interface type of a Linux hardware type.
int IanaType(unsigned hardwareType)
{
    switch (hardwareType) {
    case ARPHRD_ETHER:
        return 6;
    case ARPHRD_LOOPBACK:
        return 24;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
        return 71;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_NONE:
        return 131;
    case ARPHRD_IEEE1394:
        return 144;
    case ARPHRD_ATM:
        return 37;
    case ARPHRD_PPP:
        return 23;
    default:
        return 1;
    }
}

// The kernel has this directory only for wireless interfaces; if stat fails for whatever reason
// the answer is no.
bool IsWireless(const std::string& name)
{
    struct stat info {};
    return stat(("/sys/class/net/" + name + "/wireless").c_str(), &info) == 0;
}

// The default IPv4 gateway of each interface, from the kernel's routing table.
std::map<std::string, std::string> Ipv4Gateways()
{
    std::map<std::string, std::string> gateways;
    std::ifstream routes("/proc/net/route");
    std::string line;
    // The first line holds the column titles.
    std::getline(routes, line);
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        // A gateway of zero marks a directly reachable network, so such a row adds nothing to the
        // map.
        if (!(fields >> name >> destination >> gateway) || gateway == "00000000")
            continue;
        const unsigned long value = std::strtoul(gateway.c_str(), nullptr, 16);
        const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                       std::uint8_t(value >> 24)};
        gateways[name] = FormatIPv4(bytes);
    }
    return gateways;
}

} // namespace

std::string InterfaceTypeText(int ifType, std::string_view description)
{
    switch (ifType) {
    case 6:
        // Wireless cards commonly report themselves as Ethernet; the " (wireless)" that
        // EnumAdapters puts into the description tells them apart.
        return Lower(description).find("wireless") != std::string::npos ? "IEEE80211" : "ETHERNET";
    case 9:
        return "TOKENRING";
    case 23:
        return "MODEM";
    case 24:
        return "SOFTWARE_LOOPBACK";
    case 37:
        return "ATM";
    case 71:
        return "IEEE80211";
    case 131:
        return "TUNNEL";
    case 144:
        return "IEEE1394";
    default:
        return "OTHER";
    }
}

std::string FormatIPv4(const std::uint8_t bytes[4])
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

std::string FormatIPv6(const std::uint8_t bytes[16])
{
    unsigned groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = unsigned(bytes[2 * i]) << 8 | bytes[2 * i + 1];
    const bool firstFiveZero = std::all_of(groups, groups + 5, [](unsigned g) { return g == 0; });
    // Addresses that embed an IPv4 one end in dotted form, such as ::ffff:192.168.0.1. The tests
    // on the last two groups keep "::" and "::1" out of this branch, so they are shortened below.
    if (firstFiveZero && (groups[5] == 0xFFFF || (groups[5] == 0 && (groups[6] != 0 || groups[7] > 1)))) {
        const std::string tail = FormatIPv4(bytes + 12);
        return groups[5] == 0xFFFF ? "::ffff:" + tail : "::" + tail;
    }
    // The first longest run of at least two zero groups.
    int bestStart = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        // Strictly greater, so the first of two equal runs is kept: 2001:db8:0:0:1:0:0:1 becomes
        // 2001:db8::1:0:0:1.
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    // A single zero group is written as 0, not shortened.
    if (bestLength < 2)
        bestStart = -1;
    std::string text;
    char group[8];
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            // The loop's own ++i steps over the last group of the run.
            i += bestLength - 1;
            continue;
        }
        // After "::" the text already ends in a colon, so no other is added.
        if (!text.empty() && text.back() != ':')
            text += ':';
        std::snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

// Writes at most six bytes, however long the hardware address is; a length of 0 gives an empty
// text.
std::string MacText(const std::uint8_t* bytes, std::size_t length)
{
    std::string text;
    char part[4];
    for (std::size_t i = 0; i < std::min(length, kMacBytes); ++i) {
        std::snprintf(part, sizeof part, "%02X", bytes[i]);
        if (!text.empty())
            text += ':';
        text += part;
    }
    return text;
}

std::vector<AdapterRecord> SystemAdapters::EnumAdapters() const
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::vector<AdapterRecord> adapters;
    // Holds positions rather than pointers, because adapters moves its records when it grows.
    std::map<std::string, std::size_t> byName;
    // Finds the record of a name or appends a new one. The returned reference holds only until the
    // next append, so each pass of the loop below fetches its own.
    const auto recordOf = [&](const std::string& name) -> AdapterRecord& {
        const auto found = byName.find(name);
        if (found != byName.end())
            return adapters[found->second];
        // The size before push_back is the index the new record will get.
        byName[name] = adapters.size();
        AdapterRecord record;
        record.friendlyName = name;
        record.description = IsWireless(name) ? name + " (wireless)" : name;
        adapters.push_back(record);
        return adapters.back();
    };
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        AdapterRecord& record = recordOf(entry->ifa_name);
        // Set before the address test, so that an interface without an address still gets a record
        // and its state.
        record.up = record.up || (entry->ifa_flags & IFF_UP) != 0;
        const sockaddr* address = entry->ifa_addr;
        if (!address)
            continue;
        if (address->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
            record.mac = MacText(link->sll_addr, link->sll_halen);
            // Relies on recordOf having filled in the description already.
            record.type = InterfaceTypeText(IanaType(link->sll_hatype), record.description);
        } else if (address->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(address);
            // sin_addr is in network byte order, so its bytes are already in reading order. With
            // several addresses of one family the last one listed stays.
            record.ipv4 = FormatIPv4(reinterpret_cast<const std::uint8_t*>(&in->sin_addr));
        } else if (address->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
            record.ipv6 = FormatIPv6(in6->sin6_addr.s6_addr);
        }
    }
    // The records hold copies as strings, so the list can go before they are completed.
    freeifaddrs(list);
    const auto gateways = Ipv4Gateways();
    for (AdapterRecord& record : adapters) {
        // An interface that had no AF_PACKET entry has no type yet; 1 makes it "OTHER".
        if (record.type.empty())
            record.type = InterfaceTypeText(1, record.description);
        if (const auto gateway = gateways.find(record.friendlyName); gateway != gateways.end())
            record.ipv4Gateway = gateway->second;
    }
    return adapters;
}

} // namespace platform

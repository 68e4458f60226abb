#include "platform/LocalInterfaces.h"

#include "platform/Ipv4Address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {
namespace {

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

uint32_t hostOrder(const sockaddr* address)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

} // namespace

std::optional<std::vector<LocalInterface>> GetLocalIPv4Interfaces()
{
    std::vector<LocalInterface> interfaces;
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return std::nullopt;
    std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
    for (const ifaddrs* item = raw; item; item = item->ifa_next) {
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !(item->ifa_flags & IFF_UP))
            continue;
        LocalInterface entry;
        entry.name = item->ifa_name ? item->ifa_name : "";
        entry.index = if_nametoindex(entry.name.c_str());
        entry.address = hostOrder(item->ifa_addr);
        entry.netmask = item->ifa_netmask ? hostOrder(item->ifa_netmask) : 0xFFFFFFFFu;
        entry.isLoopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

std::optional<std::vector<uint32_t>> GetBroadcastSourceAddresses()
{
    const auto interfaces = GetLocalIPv4Interfaces();
    if (!interfaces)
        return std::nullopt;
    std::vector<uint32_t> sources;
    for (const LocalInterface& entry : *interfaces) {
        if (entry.isLoopback || entry.address == kIpv4Loopback)
            continue;
        if (std::find(sources.begin(), sources.end(), entry.address) == sources.end())
            sources.push_back(entry.address);
    }
    return sources;
}

bool IsOnLocalSubnet(uint32_t address)
{
    const auto interfaces = GetLocalIPv4Interfaces();
    if (!interfaces)
        return false;
    for (const LocalInterface& entry : *interfaces) {
        if (!entry.isLoopback && (entry.address & entry.netmask) == (address & entry.netmask))
            return true;
    }
    return false;
}

} // namespace platform

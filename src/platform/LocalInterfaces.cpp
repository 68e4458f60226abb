/*
 * Joins two kernel sources into one list of IPv4 addresses. getifaddrs gives names, addresses,
 * masks and link flags; a netlink dump gives the address flags that getifaddrs leaves out. The two
 * are matched by interface index and address in host byte order, and without the dump the list is
 * still returned with default address kinds. The broadcast and subnet queries build on that list
 * and read it afresh on each call, so they hold no state.
 */
#include "platform/LocalInterfaces.h"

#include "platform/Ipv4Address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kNetlinkBufferSize = 32768;

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

uint32_t hostOrder(const sockaddr* address)
{
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// The index is part of the key because two interfaces can carry the same address. Ordered by index
// first, then by address, as the map needs.
struct AddressKey {
    unsigned index;
    uint32_t address;
    bool operator<(const AddressKey& other) const
    {
        return index != other.index ? index < other.index : address < other.address;
    }
};

// Owns the routing socket for one query, so that each early return of readAddressFlags closes it.
class NetlinkSocket {
public:
    NetlinkSocket() : handle_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~NetlinkSocket()
    {
        if (handle_ >= 0)
            close(handle_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int Handle() const { return handle_; }

private:
    int handle_;
};

// The flags of one address message: the 32-bit attribute where the kernel sends one, else the
// header's 8 bits.
void readAddressMessage(const nlmsghdr* message, std::map<AddressKey, uint32_t>& flags)
{
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(message));
    if (info->ifa_family != AF_INET)
        return;
    // Starts with the header's 8 bits; an IFA_FLAGS attribute further on replaces them whole.
    uint32_t bits = info->ifa_flags;
    std::optional<uint32_t> address;
    int length = static_cast<int>(IFA_PAYLOAD(message));
    for (const rtattr* attribute = IFA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        // On a point-to-point link IFA_ADDRESS is the peer and IFA_LOCAL the own address.
        // IFA_LOCAL therefore wins in either order: it overwrites an earlier IFA_ADDRESS, and a
        // later one is ignored.
        if ((attribute->rta_type == IFA_LOCAL || (attribute->rta_type == IFA_ADDRESS && !address))
            && RTA_PAYLOAD(attribute) == sizeof(in_addr)) {
            in_addr value;
            std::memcpy(&value, RTA_DATA(attribute), sizeof value);
            address = ntohl(value.s_addr);
        } else if (attribute->rta_type == IFA_FLAGS && RTA_PAYLOAD(attribute) == sizeof(uint32_t)) {
            std::memcpy(&bits, RTA_DATA(attribute), sizeof bits);
        }
    }
    if (address)
        flags[{info->ifa_index, *address}] = bits;
}

// The kernel's flags of every IPv4 address, by interface and address; none when the routing
// socket cannot be asked.
std::optional<std::map<AddressKey, uint32_t>> readAddressFlags()
{
    const NetlinkSocket link;
    if (link.Handle() < 0)
        return std::nullopt;
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    // NLM_F_DUMP asks for the whole table rather than a single entry.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_INET;
    if (send(link.Handle(), &request, request.header.nlmsg_len, 0) < 0)
        return std::nullopt;
    std::map<AddressKey, uint32_t> flags;
    std::vector<char> buffer(kNetlinkBufferSize);
    // The dump may come in several datagrams, so reading goes on until NLMSG_DONE. An error or an
    // early end discards what was gathered: a partial map would make the addresses it lacks look
    // permanent and primary.
    for (;;) {
        const ssize_t received = recv(link.Handle(), buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return std::nullopt;
        // Must be a variable of its own, since NLMSG_NEXT takes each message's size off it.
        auto length = static_cast<unsigned>(received);
        for (const auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return flags;
            if (message->nlmsg_type == NLMSG_ERROR)
                return std::nullopt;
            if (message->nlmsg_type == RTM_NEWADDR)
                readAddressMessage(message, flags);
        }
    }
}

// A dynamic address is known by the missing IFA_F_PERMANENT bit: permanent and secondary together
// give isSecondary true and isDynamic false.
void applyAddressFlags(LocalInterface& entry, uint32_t bits)
{
    entry.isSecondary = (bits & IFA_F_SECONDARY) != 0;
    entry.isDynamic = (bits & IFA_F_PERMANENT) == 0;
    entry.isTransient = (bits & (IFA_F_TENTATIVE | IFA_F_DEPRECATED)) != 0;
}

} // namespace

std::optional<std::vector<LocalInterface>> GetLocalIPv4Interfaces()
{
    std::vector<LocalInterface> interfaces;
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return std::nullopt;
    // Frees the list on every way out, also when building the result throws.
    std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);
    const auto flags = readAddressFlags();
    for (const ifaddrs* item = raw; item; item = item->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !(item->ifa_flags & IFF_UP))
            continue;
        LocalInterface entry;
        entry.name = item->ifa_name ? item->ifa_name : "";
        entry.index = if_nametoindex(entry.name.c_str());
        entry.address = hostOrder(item->ifa_addr);
        // Without a mask the address counts as a subnet of its own, which matches only itself.
        entry.netmask = item->ifa_netmask ? hostOrder(item->ifa_netmask) : 0xFFFFFFFFu;
        entry.isLoopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
        entry.hasCarrier = (item->ifa_flags & IFF_RUNNING) != 0;
        if (flags) {
            // An address that came up between the two queries may be absent from the map; it keeps
            // the defaults.
            if (const auto found = flags->find({entry.index, entry.address}); found != flags->end())
                applyAddressFlags(entry, found->second);
        }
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
        // A linear search keeps the kernel's order, which a set would lose.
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

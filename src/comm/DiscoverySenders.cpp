/*
 * Turns discovery requests and device commands into broadcasts through two senders that differ in
 * port and leading character. A device command is first formatted, which also checks its address
 * and MAC, and then routed by port to one of the senders. The pair holds no state or lock beyond
 * the senders themselves.
 */
#include "comm/DiscoverySenders.h"

#include "base/Log.h"

namespace comm {

DiscoverySenders::DiscoverySenders() { SetPorts({}); }

void DiscoverySenders::SetPorts(const DiscoveryPorts& ports)
{
    first_.SetTarget(kBroadcastTarget, ports.first);
    second_.SetTarget(kBroadcastTarget, ports.second);
}

void DiscoverySenders::SetLoopbackOnly(bool loopbackOnly)
{
    first_.SetLoopbackOnly(loopbackOnly);
    second_.SetLoopbackOnly(loopbackOnly);
}

DiscoveryPorts DiscoverySenders::GetPorts() const { return {first_.GetPort(), second_.GetPort()}; }

void DiscoverySenders::SendRequests()
{
    first_.SendTo("#GET_DEVINFO");
    second_.SendTo("*GETDEVINFO");
}

int DiscoverySenders::SendCommand(const std::string& command, int port)
{
    // With ports 3007 and 3000, a command for 3000 fails this test and leaves as a '*' text, while
    // 3001 matches neither port and gives -1.
    if (port == first_.GetPort())
        return first_.SendTo(WithFamily(command, '#'));
    if (port == second_.GetPort())
        return second_.SendTo(WithFamily(command, '*'));
    return -1;
}

int DiscoverySenders::SendChangeIP(const std::vector<int>& address, const std::string& mac, int port)
{
    std::optional<std::string> command;
    // The count must be checked before the four elements are read.
    if (address.size() == 4)
        command = FormatChangeIpCommand({address[0], address[1], address[2], address[3]}, mac);
    if (!command) {
        SV_LOG(base::LogWarning, "DiscoverySenders::SendChangeIP: ERROR invalid address or MAC ", mac);
        return -1;
    }
    return SendCommand(*command, port);
}

int DiscoverySenders::SendNotify(const std::string& mac, int port)
{
    const auto command = FormatNotifyCommand(mac);
    if (!command) {
        SV_LOG(base::LogWarning, "DiscoverySenders::SendNotify: ERROR invalid MAC ", mac);
        return -1;
    }
    return SendCommand(*command, port);
}

} // namespace comm

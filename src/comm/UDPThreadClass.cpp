/*
 * Gives every datagram the owner received a second reading, this time as the network view, and
 * passes the outcome to one of two callbacks. The constructor places the hook in the owner and the
 * destructor takes it out, so the owner must outlive this object. Both callbacks run with
 * callbackLock_ held, so they must not call the two callback setters here.
 */
#include "comm/UDPThreadClass.h"

#include "base/Log.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/UdpDiscovery.h"

namespace comm {

UDPThreadClass::UDPThreadClass(UdpDiscovery& owner) : owner_(owner), manufacturerId_(owner.GetManufacturerId())
{
    owner_.SetWhenUdpRequest([this](UdpRequest request) { ParseUdpReply(std::move(request)); });
}

UDPThreadClass::~UDPThreadClass()
{
    SV_LOG(base::LogDebug, "~UDPThreadClass:  ");
    // The owner holds its hook lock while it calls the hook, so this waits for a running call, and
    // after it none can enter the dying object.
    owner_.SetWhenUdpRequest({});
    SV_LOG(base::LogDebug, "~UDPThreadClass: All treads stopped ");
}

void UDPThreadClass::SetPorts(int first, int second) { senders_.SetPorts({first, second}); }

void UDPThreadClass::SetWhenDevice(std::function<void(PingListEntry)> callback)
{
    std::lock_guard lock(callbackLock_);
    WhenDevice = std::move(callback);
}

void UDPThreadClass::SetWhenNotifyMac(std::function<void(std::string)> callback)
{
    std::lock_guard lock(callbackLock_);
    WhenNotifyMac = std::move(callback);
}

void UDPThreadClass::ParseUdpReply(UdpRequest request)
{
    DiscoveryReply reply = ParseDiscoveryReply(request.data, manufacturerId_, DiscoveryReader::NetworkView);
    if (reply.kind == DiscoveryReplyKind::Identity) {
        reply.entry.ip = request.GetSenderIP();
        reply.entry.port = request.sender.port;
        DeliverEntry(reply.entry);
    } else if (reply.kind == DiscoveryReplyKind::NotifyMac && notifyEnabled.load()) {
        std::lock_guard lock(callbackLock_);
        if (WhenNotifyMac)
            WhenNotifyMac(reply.text);
    }
}

void UDPThreadClass::DeliverEntry(const PingListEntry& entry)
{
    std::lock_guard lock(callbackLock_);
    if (WhenDevice)
        WhenDevice(entry);
}

int UDPThreadClass::SendChangeIP(const std::vector<int>& address, const std::string& mac, int port)
{
    return senders_.SendChangeIP(address, mac, port);
}

} // namespace comm

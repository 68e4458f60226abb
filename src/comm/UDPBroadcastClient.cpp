#include "comm/UDPBroadcastClient.h"

#include "base/Log.h"
#include "platform/Ipv4Address.h"
#include "platform/LocalInterfaces.h"

namespace comm {

UDPBroadcastClient::UDPBroadcastClient() = default;

void UDPBroadcastClient::SetTarget(const char* host, int port)
{
    const auto address = platform::ParseIpv4(host ? host : "");
    std::lock_guard lock(mutex_);
    target_.address = address.value_or(platform::kIpv4LimitedBroadcast);
    target_.port = static_cast<uint16_t>(port);
}

int UDPBroadcastClient::GetPort() const
{
    std::lock_guard lock(mutex_);
    return target_.port;
}

platform::Ipv4Endpoint UDPBroadcastClient::GetTarget() const
{
    std::lock_guard lock(mutex_);
    return target_;
}

int UDPBroadcastClient::SendTo(std::string_view message)
{
    const auto sources = platform::GetBroadcastSourceAddresses();
    if (!sources) {
        SV_LOG(base::LogWarning, "UDPBroadcastClient::SendTo: Error empty Network table");
        return -1;
    }
    std::lock_guard lock(mutex_);
    for (uint32_t source : *sources)
        sendBroadcastLocked(source, message);
    return 0;
}

int UDPBroadcastClient::sendBroadcast(uint32_t sourceAddress, std::string_view message)
{
    std::lock_guard lock(mutex_);
    return sendBroadcastLocked(sourceAddress, message);
}

int UDPBroadcastClient::sendBroadcastLocked(uint32_t sourceAddress, std::string_view message)
{
    platform::DatagramSocket socket;
    if (!socket.Open()) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR socket");
        return -1;
    }
    // Bound to an interface address, a datagram to 255.255.255.255 leaves through that interface.
    if (!socket.SetReuseAddress(true) || !socket.Bind({sourceAddress, 0})) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR bind ", platform::FormatIpv4(sourceAddress));
        return -1;
    }
    if (!socket.SetBroadcast(true)) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR opt SO_BROADCAST");
        return -1;
    }
    if (!socket.SendTo(message, target_)) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR sendto ", platform::FormatIpv4(sourceAddress));
        return -1;
    }
    return 0;
}

} // namespace comm

/*
 * Sends a message as one broadcast datagram per local source address, opening a new socket for
 * each datagram. SendTo chooses the sources, and sendBroadcastLocked does the sending and expects
 * mutex_ to be held. The mutex is not recursive, so code that already holds it must call the
 * locked variant, not sendBroadcast. It guards the target and the loopback flag.
 */
#include "comm/UDPBroadcastClient.h"

#include "base/Log.h"
#include "platform/Ipv4Address.h"
#include "platform/LocalInterfaces.h"

namespace comm {

namespace {
constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu; // 127.255.255.255
}

UDPBroadcastClient::UDPBroadcastClient() = default;

void UDPBroadcastClient::SetTarget(const char* host, int port)
{
    const auto address = platform::ParseIpv4(host ? host : "");
    std::lock_guard lock(mutex_);
    target_.address = address.value_or(platform::kIpv4LimitedBroadcast);
    // Only the low 16 bits of the port are kept: 70000 is stored, and returned by GetPort, as
    // 4464.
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

void UDPBroadcastClient::SetLoopbackOnly(bool loopbackOnly)
{
    std::lock_guard lock(mutex_);
    loopbackOnly_ = loopbackOnly;
}

int UDPBroadcastClient::SendTo(std::string_view message)
{
    {
        std::lock_guard lock(mutex_);
        if (loopbackOnly_)
            return sendBroadcastLocked(platform::kIpv4Loopback, message);
    }
    // Read without the lock, so setters and GetPort do not wait for the system's interface query.
    const auto sources = platform::GetBroadcastSourceAddresses();
    if (!sources) {
        SV_LOG(base::LogWarning, "UDPBroadcastClient::SendTo: Error empty Network table");
        return -1;
    }
    std::lock_guard lock(mutex_);
    // Results are ignored so that one failing interface does not stop the rest: if the second of
    // three cannot be bound, the first and third still send and SendTo returns 0.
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
    // Sockets refuse to send to a broadcast address until this option is set.
    if (!socket.SetBroadcast(true)) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR opt SO_BROADCAST");
        return -1;
    }
    const platform::Ipv4Endpoint target{loopbackOnly_ ? kLoopbackBroadcast : target_.address, target_.port};
    if (!socket.SendTo(message, target)) {
        SV_LOG(base::LogNone, "UDPBroadcastClient::sendBroadcast: ERROR sendto ", platform::FormatIpv4(sourceAddress));
        return -1;
    }
    return 0;
}

} // namespace comm

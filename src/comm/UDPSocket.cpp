/*
 * Receives UDP datagrams on one bound local port. Open has to succeed first; Receive then takes
 * one datagram, and a time-out, an error and an oversized datagram all come back as false.
 */
#include "comm/UDPSocket.h"

#include "base/Log.h"
#include "comm/DiscoveryConstants.h"
#include "platform/Ipv4Address.h"

namespace comm {

bool UDPSocket::Open(int port, const char* address)
{
    uint32_t local = 0;
    if (address) {
        const auto parsed = platform::ParseIpv4(address);
        if (!parsed)
            return false;
        local = *parsed;
    }
    if (!socket_.Open() || !socket_.SetReuseAddress(true) || !socket_.Bind({local, static_cast<uint16_t>(port)})) {
        socket_.Close();
        return false;
    }
    // Read back from the socket because port 0 lets the system choose one.
    port_ = socket_.LocalEndpoint().port;
    return true;
}

bool UDPSocket::Receive(UdpRequest& out, int timeoutMs)
{
    // Filled locally, so the caller's request stays unchanged when nothing is received.
    UdpRequest request;
    const auto status = socket_.Receive(request.data, request.sender, kMaxDatagramSize, timeoutMs);
    if (status == platform::DatagramSocket::ReceiveStatus::Truncated)
        SV_LOG(base::LogDebug, "UDPSocket::Receive: datagram longer than ", kMaxDatagramSize, " bytes dropped");
    if (status != platform::DatagramSocket::ReceiveStatus::Received)
        return false;
    request.localPort = port_;
    out = std::move(request);
    return true;
}

} // namespace comm

#pragma once

// Sends one datagram to a broadcast target out of every local IPv4 interface.
// Thread-safe: SetTarget and SendTo may be called from several threads; one send runs at a time
// per client.

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/DatagramSocket.h"

namespace comm {

class UDPBroadcastClient {
public:
    UDPBroadcastClient();

    // Targets a dotted IPv4 address (anything else targets 255.255.255.255) on `port`.
    void SetTarget(const char* host, int port);
    int GetPort() const;
    platform::Ipv4Endpoint GetTarget() const;

    // Sends the message once from every local interface address except loopback. 0 on the
    // normal path (also when there is no interface), -1 when the interfaces cannot be read.
    // Loopback only: once, from 127.0.0.1 to the loopback broadcast 127.255.255.255.
    int SendTo(std::string_view message);

    // Keeps every datagram on the loopback interface.
    void SetLoopbackOnly(bool loopbackOnly);

    // One datagram from one local address: 0 sent, -1 failed (logged).
    int sendBroadcast(uint32_t sourceAddress, std::string_view message);

private:
    int sendBroadcastLocked(uint32_t sourceAddress, std::string_view message);

    mutable std::mutex mutex_;
    platform::Ipv4Endpoint target_;
    bool loopbackOnly_ = false;
};

} // namespace comm

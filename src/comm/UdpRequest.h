#pragma once

// One received discovery datagram. Copies by value.

#include "platform/DatagramSocket.h"

#include <string>

namespace comm {

struct UdpRequest {
    platform::Ipv4Endpoint sender;
    std::string data;   // at most 256 bytes
    int localPort = 0;  // port of the socket that received it

    std::string GetSenderIP() const;
};

} // namespace comm

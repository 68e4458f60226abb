#pragma once

// A bound UDP socket of the discovery receiver: waits briefly for one datagram and hands it out
// as a UdpRequest. One thread at a time per object.

#include "comm/UdpRequest.h"
#include "platform/DatagramSocket.h"

namespace comm {

class UDPSocket {
public:
    static constexpr int kReceiveWaitMs = 10;

    // Binds to `address` (any local address when null) and `port`; true when the bind succeeded.
    bool Open(int port, const char* address = nullptr);

    // Waits up to timeoutMs for a datagram of at most 256 bytes; false when none came, the read
    // failed or the datagram was longer (it is then discarded).
    bool Receive(UdpRequest& out, int timeoutMs = kReceiveWaitMs);

    int Handle() const { return socket_.Handle(); }
    int Port() const { return port_; }

private:
    platform::DatagramSocket socket_;
    int port_ = 0;
};

} // namespace comm

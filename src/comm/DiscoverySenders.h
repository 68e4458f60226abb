#pragma once

// The pair of broadcast senders of the two discovery families: the first sends '#' texts on the
// first discovery port, the second '*' texts on the second. Thread-safe like its senders.

#include "comm/DiscoveryProtocol.h"
#include "comm/UDPBroadcastClient.h"

#include <string>
#include <vector>

namespace comm {

class DiscoverySenders {
public:
    DiscoverySenders();

    // Points the senders at 255.255.255.255 on the two ports.
    void SetPorts(const DiscoveryPorts& ports);
    DiscoveryPorts GetPorts() const;
    void SetLoopbackOnly(bool loopbackOnly);

    // "#GET_DEVINFO" through the first sender and "*GETDEVINFO" through the second.
    void SendRequests();

    // Sends a command ('*' form) through the sender whose port is `port`, with that family's
    // first character. -1 when no sender has that port (nothing is sent).
    int SendCommand(const std::string& command, int port);

    // The two device commands; -1 when the address (four numbers 0..255) or the MAC text is
    // refused, or no sender has the port.
    int SendChangeIP(const std::vector<int>& address, const std::string& mac, int port);
    int SendNotify(const std::string& mac, int port);

private:
    UDPBroadcastClient first_;
    UDPBroadcastClient second_;
};

} // namespace comm

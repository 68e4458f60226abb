#pragma once

// ICMP echo of one IPv4 address for the network view. One thread at a time per object.

#include "comm/DiscoveryConstants.h"
#include "platform/IcmpEcho.h"

#include <string>

namespace comm {

class IcmpPing {
public:
    IcmpPing() = default;

    // False when the process may not send ICMP echoes (no raw or ping socket allowed).
    bool IsPermitted() const { return !echo_.IsNotPermitted(); }

    // The round-trip time in milliseconds of one echo answered by `host` (a dotted IPv4
    // address), or -1: not an address, the broadcast address, no answer within the time-out,
    // an error answer, or echo not permitted.
    int Ping(const std::string& host, int timeoutMs = kEchoTimeoutMs);

private:
    platform::IcmpEcho echo_;
    bool notPermittedLogged_ = false;
};

} // namespace comm

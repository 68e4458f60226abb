#pragma once

// ICMP echo of one IPv4 address for the network view. One thread at a time per object.

#include "comm/DiscoveryConstants.h"
#include "platform/IcmpEcho.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace comm {

// Where an echo leaves from: a local address and its interface (0, 0: as the routes choose).
struct EchoSource {
    std::uint32_t address = 0; // host byte order
    unsigned interfaceIndex = 0;
};

class IcmpPing {
public:
    // The warning that echo is not permitted is written once per flag: echoes that share one
    // flag (a sweep's) report the refusal once, not once per host.
    explicit IcmpPing(std::atomic<bool>* refusalLogged = nullptr) : refusalLogged_(refusalLogged) {}

    // False when the process may not send ICMP echoes (no raw or ping socket allowed).
    bool IsPermitted() const { return !echo_.IsNotPermitted(); }

    // The round-trip time in milliseconds of one echo answered by `host` (a dotted IPv4
    // address), or -1: not an address, the broadcast address, no answer within the time-out,
    // an error answer, echo not permitted, or a source that cannot be bound.
    int Ping(const std::string& host, int timeoutMs = kEchoTimeoutMs);
    // The first source given binds the object for good.
    int Ping(const std::string& host, const EchoSource& from, int timeoutMs = kEchoTimeoutMs);

private:
    platform::IcmpEcho echo_;
    bool notPermittedLogged_ = false;
    bool bound_ = false;
    std::atomic<bool>* refusalLogged_;
};

} // namespace comm

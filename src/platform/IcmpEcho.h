#pragma once

// One ICMP echo request and its reply, with a time-out. Uses an unprivileged ICMP datagram socket
// where the system allows it, otherwise a raw socket; when neither may be opened the result says
// NotPermitted. One thread at a time per object.

#include <cstdint>
#include <string_view>

namespace platform {

enum class EchoStatus { Replied, TimedOut, Unreachable, NotPermitted, Failed };

struct EchoResult {
    EchoStatus status = EchoStatus::Failed;
    int roundTripMs = -1; // only meaningful when status is Replied
};

class IcmpEcho {
public:
    IcmpEcho();
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    bool IsOpen() const { return handle_ >= 0; }
    bool IsNotPermitted() const { return notPermitted_; }

    // Sends from this local address and only through this interface (by index; 0: the one the
    // routes choose). False when the socket cannot be bound so.
    bool BindTo(uint32_t source, unsigned interfaceIndex);

    EchoResult Echo(uint32_t address, std::string_view payload, int timeoutMs);

private:
    EchoResult awaitReply(uint32_t address, uint16_t sequence, int timeoutMs);

    int handle_ = -1;
    bool raw_ = false;
    bool notPermitted_ = false;
    uint16_t identifier_ = 0;
    uint16_t sequence_ = 0;
};

} // namespace platform

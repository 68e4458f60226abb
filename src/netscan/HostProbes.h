#pragma once

// Echo, neighbour lookup and name lookup of one host, as the discovery sweep uses them.
// Threading: called from many sweep threads at once; implementations must be thread-safe.

#include "comm/IcmpPing.h"

#include <atomic>
#include <string>

namespace netscan {

class HostProbes {
public:
    virtual ~HostProbes() = default;
    // Round-trip time in milliseconds of one echo sent from the source, -1 when there is no
    // answer.
    virtual int Ping(const std::string& address, const comm::EchoSource& from) = 0;
    // The MAC as hex digits, "0" when unknown.
    virtual std::string MacOf(const std::string& address) = 0;
    // The host name, "---" when unknown.
    virtual std::string NameOf(const std::string& address) = 0;
};

// The system's ICMP echo, neighbour table and reverse name lookup. That echo is not permitted
// is logged once.
class SystemHostProbes final : public HostProbes {
public:
    int Ping(const std::string& address, const comm::EchoSource& from) override;
    std::string MacOf(const std::string& address) override;
    std::string NameOf(const std::string& address) override;

private:
    std::atomic<bool> refusalLogged_{false};
};

} // namespace netscan

#pragma once

// The IP change commands sent through the network view's discovery reader. Thread-safe like it.

#include "netscan/IpChangeRun.h"

namespace comm {
class UDPThreadClass;
}

namespace netscan {

class DiscoveryChangeSender final : public IpChangeSender {
public:
    explicit DiscoveryChangeSender(comm::UDPThreadClass& udp) : udp_(udp) {}
    bool SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port) override;
    void AskForReplies() override;

private:
    comm::UDPThreadClass& udp_;
};

} // namespace netscan

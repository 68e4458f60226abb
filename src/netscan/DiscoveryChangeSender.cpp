/*
 * Forwards each change command to the discovery reader and turns its zero return into true,
 * anything else into false.
 */
#include "netscan/DiscoveryChangeSender.h"

#include "comm/UDPThreadClass.h"

namespace netscan {

bool DiscoveryChangeSender::SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port)
{
    return udp_.SendChangeIP({address.begin(), address.end()}, mac, port) == 0;
}

void DiscoveryChangeSender::AskForReplies() { udp_.SendRequests(); }

} // namespace netscan

/*
 * Formats the sender's IPv4 address as text, without its port.
 */
#include "comm/UdpRequest.h"

#include "platform/Ipv4Address.h"

namespace comm {

std::string UdpRequest::GetSenderIP() const { return platform::FormatIpv4(sender.address); }

} // namespace comm

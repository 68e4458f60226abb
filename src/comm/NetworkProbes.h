#pragma once

// Probes of one IPv4 address for devices that do not answer discovery. Any thread may call them;
// each blocks for at most its bounded wait.

#include "comm/DiscoveryConstants.h"

#include <chrono>
#include <string>

namespace comm {

// The MAC address of a neighbour on a local subnet as 12 upper-case hex digits, two per byte;
// "0" when the text is not a dotted IPv4 address, the address is not on a local subnet, or it
// does not answer within the wait.
std::string GetMacAddressOf(const std::string& ip, int timeoutMs = kNeighbourTimeoutMs);

// The host name of the address by reverse lookup; "---" when there is none, the text is not a
// dotted IPv4 address, or the lookup takes longer than the wait.
std::string GetHostNameOf(const std::string& ip, std::chrono::milliseconds wait = kHostNameWait);

} // namespace comm

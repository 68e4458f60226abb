#pragma once

// The local IPv4 interfaces of the calling thread's network namespace.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct LocalInterface {
    std::string name;
    unsigned index = 0;
    uint32_t address = 0; // host byte order
    uint32_t netmask = 0;
    bool isLoopback = false;
    bool hasCarrier = true;  // the link is running (a cable, a peer)
    bool isSecondary = false; // a further address of the interface in a subnet it already has
    bool isDynamic = false;   // given for a lifetime (as DHCP does), not configured for good
    bool isTransient = false; // not in full use: still being checked, or deprecated
};

// Every IPv4 address of an interface that is up, in the order the kernel lists them; none when
// the kernel's list cannot be read. The address kinds come from the kernel's address flags; when
// those cannot be read, every address counts as a permanent primary one.
std::optional<std::vector<LocalInterface>> GetLocalIPv4Interfaces();

// The addresses from which a broadcast leaves this host: one per non-loopback interface
// address, each once, in order of first appearance; 127.0.0.1 is never among them.
std::optional<std::vector<uint32_t>> GetBroadcastSourceAddresses();

// True when `address` lies in the subnet of a non-loopback local interface.
bool IsOnLocalSubnet(uint32_t address);

} // namespace platform

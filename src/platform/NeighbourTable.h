#pragma once

// Link-layer addresses of neighbours, read from the kernel's neighbour table of the calling
// thread's network namespace.

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

using MacAddress = std::array<uint8_t, 6>;

// The complete table entry of `address`, if the kernel has one now.
std::optional<MacAddress> LookupNeighbourMac(uint32_t address);

// Makes the kernel resolve `address` (one small datagram to its discard port) and waits up to
// timeoutMs for a complete entry. Addresses outside the local subnets are not probed.
std::optional<MacAddress> ResolveNeighbourMac(uint32_t address, int timeoutMs);

} // namespace platform

#pragma once

// IPv4 addresses as 32-bit values in host byte order, and their dotted decimal text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads exactly four dot-separated decimal numbers of 0..255 ("10.0.0.5", "010.000.000.005").
// Anything else (names, signs, blanks, missing or extra parts) gives no value.
std::optional<uint32_t> ParseIpv4(std::string_view text);

// "a.b.c.d" without leading zeros.
std::string FormatIpv4(uint32_t address);

inline constexpr uint32_t kIpv4Loopback = 0x7F000001u;        // 127.0.0.1
inline constexpr uint32_t kIpv4LimitedBroadcast = 0xFFFFFFFFu; // 255.255.255.255

// In 127.0.0.0/8.
inline constexpr bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

} // namespace platform

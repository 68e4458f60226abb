#pragma once

// The PC's network adapters as the designer's id generator needs them: each adapter's names,
// physical (MAC) address, interface kind, last IPv4 and IPv6 address and gateway and whether it
// is up, and the text forms of IPv4 and IPv6 addresses. SystemAdapters reads the host's list;
// tests give their own AdapterSource. Reentrant.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct AdapterRecord {
    std::string description;
    std::string friendlyName;
    std::string dnsSuffix;
    std::string mac;  // upper-case hex bytes joined by ":", at most 6; empty without one
    std::string type; // "ETHERNET", "IEEE80211", "SOFTWARE_LOOPBACK", ... (InterfaceTypeText)
    std::string ipv4;
    std::string ipv6;
    std::string ipv4Gateway;
    std::string ipv6Gateway;
    bool up = false;
};

class AdapterSource {
public:
    virtual ~AdapterSource() = default;
    // Every adapter, in the system's order; empty when the list cannot be read.
    virtual std::vector<AdapterRecord> EnumAdapters() const = 0;
};

// The adapters of the calling thread's network namespace.
class SystemAdapters final : public AdapterSource {
public:
    std::vector<AdapterRecord> EnumAdapters() const override;
};

// IANA interface types: 6 "ETHERNET", 9 "TOKENRING", 23 "MODEM", 24 "SOFTWARE_LOOPBACK",
// 37 "ATM", 71 "IEEE80211", 131 "TUNNEL", 144 "IEEE1394", others "OTHER"; an Ethernet
// adapter whose description holds "wireless" (any case) is "IEEE80211".
std::string InterfaceTypeText(int ifType, std::string_view description);
// "%d.%d.%d.%d" of the four address bytes in network order.
std::string FormatIPv4(const std::uint8_t bytes[4]);
// The RFC 5952 text: lower-case groups without leading zeros, the first longest run of two or
// more zero groups as "::", and the dotted tail of IPv4-compatible and IPv4-mapped addresses.
std::string FormatIPv6(const std::uint8_t bytes[16]);
// Upper-case hex bytes joined by ":", at most the first six bytes.
std::string MacText(const std::uint8_t* bytes, std::size_t length);

} // namespace platform

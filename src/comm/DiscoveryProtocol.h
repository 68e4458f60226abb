#pragma once

// The texts of UDP discovery: reading device replies and writing the PC's commands.
// Replies come from anyone on the network; whatever they hold, reading them never fails
// harder than giving an Ignored reply.

#include "comm/DiscoveryConstants.h"
#include "comm/PingListEntry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace comm {

struct DiscoveryPorts {
    int first = kUnsetDiscoveryPort;  // the '#' family
    int second = kUnsetDiscoveryPort; // the '*' family
};

// The two discovery ports of an installation: 3000 + its manufacturer id (an id below 1 or
// beyond the port range counts as 0), and 3001 when that is 3000, else 3000.
DiscoveryPorts DiscoveryPortsFor(int manufacturerId);

enum class DiscoveryReplyKind { Ignored, Identity, Debug, NotifyMac };

struct DiscoveryReply {
    DiscoveryReplyKind kind = DiscoveryReplyKind::Ignored;
    PingListEntry entry; // Identity: type name, MAC, module data and ttl; address and port are the caller's
    std::string text;    // Debug: the text; NotifyMac: the MAC text
};

// Interprets one datagram for an installation with the given manufacturer id.
DiscoveryReply ParseDiscoveryReply(std::string_view datagram, int manufacturerId);

// A MAC text as devices report it: 1 to 12 hexadecimal digits.
bool IsMacText(std::string_view text);

// The commands in their '*' form; none when the MAC is not a MAC text or an address number is
// outside 0..255.
std::optional<std::string> FormatChangeIpCommand(const std::array<int, 4>& address, std::string_view mac);
std::optional<std::string> FormatNotifyCommand(std::string_view mac);

// The command as it goes out through the sender of the given family ('#' or '*').
std::string WithFamily(std::string command, char family);

} // namespace comm

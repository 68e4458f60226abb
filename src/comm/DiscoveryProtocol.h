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

// The two readers of the replies. They differ only in where a "#DEVINF2"/"#DEVINF3" reply carries
// its module number and manufacturer id: the main window reads the module number only from the
// legacy type "JUV-DSP" with exactly five fields and otherwise takes field 3 as the manufacturer;
// the network view reads fields 3 and 4 as module number and manufacturer whenever there are five.
enum class DiscoveryReader { MainWindow, NetworkView };

// Interprets one datagram for an installation with the given manufacturer id.
DiscoveryReply ParseDiscoveryReply(std::string_view datagram, int manufacturerId, DiscoveryReader reader);

// A MAC text as devices write it, the key of a found device and the target of the commands:
// printable characters without blanks, such as "001A2B0C04FF" or "00:1a:2b:0c:04:ff". Control
// and non-ASCII bytes are refused: they could not be written back exactly.
bool IsMacText(std::string_view text);
// A MAC written as exactly 12 hexadecimal digits, the form in which signal requests reach the
// device handlers.
bool IsHexMac(std::string_view text);

// The commands in their '*' form; none when the MAC is not a MAC text, the command would not fit
// its 99 characters, or an address number is outside 0..255.
std::optional<std::string> FormatChangeIpCommand(const std::array<int, 4>& address, std::string_view mac);
std::optional<std::string> FormatNotifyCommand(std::string_view mac);

// The command as it goes out through the sender of the given family ('#' or '*').
std::string WithFamily(std::string command, char family);

} // namespace comm

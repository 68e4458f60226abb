/*
 * Finds a neighbour's MAC address by reading the kernel's ARP table as text. LookupNeighbourMac
 * makes a single pass over the table; ResolveNeighbourMac tries that first, then sends a datagram
 * so that the kernel starts its own ARP exchange, and repeats the lookup until an entry is
 * complete or time runs out.
 */
#include "platform/NeighbourTable.h"

#include "platform/DatagramSocket.h"
#include "platform/Ipv4Address.h"
#include "platform/LocalInterfaces.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform {
namespace {

constexpr const char* kArpTable = "/proc/thread-self/net/arp";
constexpr unsigned kEntryComplete = 0x2;
constexpr uint16_t kDiscardPort = 9;
constexpr auto kPollStep = std::chrono::milliseconds(5);

std::optional<MacAddress> parseMac(const std::string& text)
{
    MacAddress mac{};
    // Six pairs of digits and five colons make 17 characters. This check also keeps the indexing
    // below within the text.
    if (text.size() != 17)
        return std::nullopt;
    for (size_t i = 0; i < mac.size(); ++i) {
        // Pair i starts at i * 3, so the colons stand at 2, 5, 8, 11 and 14.
        if (i > 0 && text[i * 3 - 1] != ':')
            return std::nullopt;
        const char* first = text.data() + i * 3;
        auto [end, ec] = std::from_chars(first, first + 2, mac[i], 16);
        // from_chars also accepts a single digit; the end test insists on two.
        if (ec != std::errc() || end != first + 2)
            return std::nullopt;
    }
    return mac;
}

// "0x2" in the flags column.
unsigned parseFlags(const std::string& text)
{
    unsigned flags = 0;
    // from_chars does not take a "0x" prefix, so it is stepped over.
    if (text.size() > 2)
        std::from_chars(text.data() + 2, text.data() + text.size(), flags, 16);
    return flags;
}

} // namespace

std::optional<MacAddress> LookupNeighbourMac(uint32_t address)
{
    std::ifstream table(kArpTable);
    std::string line;
    std::getline(table, line); // column titles
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string ip, hwType, flags, mac;
        if (!(fields >> ip >> hwType >> flags >> mac))
            continue;
        // Text that is no address gives an empty optional, which never equals address.
        if (ParseIpv4(ip) != address)
            continue;
        if ((parseFlags(flags) & kEntryComplete) == 0)
            continue;
        if (auto parsed = parseMac(mac))
            return parsed;
    }
    return std::nullopt;
}

std::optional<MacAddress> ResolveNeighbourMac(uint32_t address, int timeoutMs)
{
    if (auto known = LookupNeighbourMac(address))
        return known;
    if (!IsOnLocalSubnet(address))
        return std::nullopt;
    DatagramSocket probe;
    // The datagram's content and fate do not matter: sending it is what makes the kernel look for
    // the neighbour.
    if (!probe.Open() || !probe.SendTo("", {address, kDiscardPort}))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Sleeps before looking, since the answer needs a moment. With timeoutMs at 0 the loop is
        // not entered.
        std::this_thread::sleep_for(kPollStep);
        if (auto found = LookupNeighbourMac(address))
            return found;
    }
    return std::nullopt;
}

} // namespace platform

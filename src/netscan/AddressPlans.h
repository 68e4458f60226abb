#pragma once

// The address lists that the scan dialogs probe: an IPv4 range, and the subnets of the selected
// connectors. Plain functions.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace netscan {

class AddressTable;

struct RangePlan {
    enum Error { None, BadFrom, BadTo };
    Error error = None;
    std::vector<std::string> addresses;
};

// How a typed text stands to an IPv4 address written as four decimal numbers 0 to 255 joined by
// dots, with blanks around it at most: an address, the start of one, or neither. A text is never
// read as an address it is not ("1.2.3.4.5", "127.0.0.1/24" and "1..2.3.4" are none).
enum class TypedAddress { Complete, Incomplete, Wrong };
TypedAddress ClassifyTypedAddress(const std::string& text);

// The addresses from `from` to `to` (either order) as one run of addresses: host number 255 is
// never probed, host number 0 only as the first address, and the list stops at 256 addresses.
// An end that is not a complete typed address is refused.
RangePlan EnumerateRange(const std::string& from, const std::string& to);

struct ScanRange {
    std::string from;
    std::string to;
    bool operator==(const ScanRange&) const = default;
};

// The range the scan dialog proposes: the kept one, except under the loopback switch when it
// does not lie on loopback (nothing outside loopback may be probed then) or is the fallback
// 127.0.0.1 to 127.0.0.254: there, the range of the devices discovery found on loopback, as far
// as one range scan reaches from the lowest of them; without any, the fallback.
ScanRange ProposedScanRange(const ScanRange& kept, bool loopbackOnly, const std::vector<std::string>& discovered);

// A connector's address and mask as the connector table shows them.
struct ConnectorAddress {
    std::string ip;
    std::string mask;
};

// Host numbers 0 to 254 of every connector address's "a.b.c." that lie in the connector's subnet
// (its broadcast address left out), except the connector itself and the addresses that
// isForeign marks; stops once more than 1000 addresses are listed. Connectors whose address or
// mask is not a dotted IPv4 address are skipped.
std::vector<std::string> ConnectorScanAddresses(const std::vector<ConnectorAddress>& connectors,
                                                const std::function<bool(const std::string&)>& isForeign);

// The addresses that lie in the subnet of one of the PC's adapters (with loopbackOnly: in
// 127.0.0.0/8 alone), in their order; the others are left out with a log line. The fast scans
// probe the senders of discovery replies only so, since anyone may send a reply.
std::vector<std::string> AddressesInAdapterSubnets(const std::vector<std::string>& addresses,
                                                   const AddressTable& adapters, bool loopbackOnly);

} // namespace netscan

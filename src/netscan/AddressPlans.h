#pragma once

// The address lists that the scan dialogs probe: an IPv4 range, and the subnets of the selected
// connectors. Plain functions.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace netscan {

struct RangePlan {
    enum Error { None, BadFrom, BadTo };
    Error error = None;
    std::vector<std::string> addresses;
};

// The addresses from `from` to `to` (either order) as one run of addresses: host number 255 is
// never probed, host number 0 only as the first address, and the list stops at 256 addresses.
RangePlan EnumerateRange(const std::string& from, const std::string& to);

// Host numbers 0 to 254 of every connector address's /24 subnet except the connector itself,
// without the addresses that isForeign marks; stops once more than 1000 addresses are listed.
// Connector texts that are not four dotted parts are skipped.
std::vector<std::string> ConnectorScanAddresses(const std::vector<std::string>& connectorIps,
                                                const std::function<bool(const std::string&)>& isForeign);

} // namespace netscan

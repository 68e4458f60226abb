#pragma once

#include <cstdint>
#include <string>

namespace netscan {

// One subnet of a selected adapter as the discovery sweep probes it: the host numbers 1 to 254
// of prefix ("a.b.c.") that lie in the adapter's subnet, echoed from the adapter's address
// through its interface.
struct SweepTarget {
    std::string prefix;
    std::uint32_t adapter = 0; // host byte order
    std::uint32_t mask = 0;
    unsigned interfaceIndex = 0;
};

} // namespace netscan

#pragma once

// The address plans of the group IP changes: which maker rows a change takes, and which free
// addresses of one subnet they get, numbered upwards. Plain functions over a copy of the rows.

#include "netscan/DeviceTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace netscan {

class AdapterTable;

// The rows a group change takes (indices into the rows it was made from, in table order) and
// the number of slaves it left out.
struct GroupSelection {
    std::vector<std::size_t> rows;
    int slaves = 0;
};

// The automatic change: every invalid maker row except slaves, which their masters take along.
GroupSelection InvalidRowsForAuto(const std::vector<DeviceRow>& rows);
// The expert change: every selected maker row; slaves only where the single change would take
// them (manufacturer debug mode).
GroupSelection SelectedRowsForExpert(const std::vector<DeviceRow>& rows, bool manufacturerDebugMode);

struct PlannedAddress {
    std::string mac;
    std::string address; // empty: no free address was left
};

struct AddressPlan {
    int found = 0; // entries with an address
    std::vector<PlannedAddress> entries;
};

// Gives each selected row, in order, the next free address prefix + host for host from
// firstHost up to 254. Free means: no row holds it (a row's own address is free for that row
// alone, when no other row holds it too) and it is none of the PC's own addresses. Addresses are
// never handed out twice, and the numbering does not wrap: once the subnet has no room, the
// remaining rows get none. A prefix that is not "a.b.c." of three numbers leaves every row
// without an address.
AddressPlan AssignAddresses(const std::vector<DeviceRow>& rows, const std::vector<std::size_t>& selected,
                            const std::string& prefix, int firstHost, const std::vector<std::string>& ownAddresses);

// The scan range the automatic change numbers in: that of the last checked /24 "dynamic primary
// IP" row of the view's adapter table, else of the last checked row; none when no row is checked.
std::optional<std::string> AutoChangeRange(const AdapterTable& adapters);

// The addresses of the PC, as the adapter table lists them.
std::vector<std::string> OwnAddresses(const AdapterTable& adapters);

} // namespace netscan

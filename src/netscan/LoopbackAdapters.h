#pragma once

// The network adaptors that the network view offers under the loopback switch: the program then
// reaches its devices on loopback only, so the adaptor is the loopback interface, in each /24 of
// 127.0.0.0/8 where maker devices answered. Plain functions.

#include "netscan/DeviceTable.h"

#include <string>
#include <vector>

namespace netscan {

class AddressTable;

// One adaptor line "index,address,255.255.255.0,primary IP" per /24 subnet of loopback in which
// a maker row of the device table stands, in the order of the rows: the interface index of the
// system's loopback address (1 when the table does not tell it) and, as the PC's address there,
// the lowest host number no row of that subnet holds.
std::vector<std::string> LoopbackAdapterLines(const AddressTable& table, const std::vector<DeviceRow>& rows);

} // namespace netscan

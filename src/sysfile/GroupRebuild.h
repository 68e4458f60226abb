#pragma once

// Rebuilding the program's groups from the group tables that the devices carry. Different
// devices may hold different definitions of one group (one was changed while another was
// offline): per group id the definition that most devices hold wins, on a tie the one read first.
// Threading: GUI thread.

#include "device/GroupTableEntry.h"

#include <cstddef>
#include <vector>

namespace sysfile {

class SystemDesigner;
class SystemDevices;

// The winning entry of every group id among entries (collected in device order, each with its
// check word set), as indices into entries, in the order the group ids first occur.
std::vector<std::size_t> ChooseGroupDefinitions(const std::vector<device::GroupTableEntry>& entries);

// Reads the group tables of the devices (only the virtual ones when onlyVirtual), places their
// tiles, adds a tile for every group's winning definition and adds each device's channels to
// their groups. Returns 0.
int RebuildGroupsFromDevices(SystemDevices& devices, SystemDesigner& designer, bool onlyVirtual);

} // namespace sysfile

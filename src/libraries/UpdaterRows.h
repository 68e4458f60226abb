#pragma once

// The updater's grid as data: one row per real device of the device list, with what the device
// holds and how it compares with what the program ships, and the marking rules of its buttons.
// Reentrant.

#include "device/DeviceInfo.h"
#include "libraries/LibraryIndex.h"

#include <string>
#include <vector>

namespace libraries {

struct UpdaterRow {
    int index = 0; // the device's position in the device list
    std::string typeName;
    std::string ip;
    int32_t type = 0;
    std::string userName;
    int32_t serial = 0;
    std::string presetLibrary;
    int32_t presetVersion = 0;
    std::string speakerLibrary;
    int32_t speakerVersion = 0;
    std::string firmware; // "Name Vhw.sw"
    int devid = -1;
    VersionStates states; // 0 nothing to compare, 1 current, 2 needs an update
};

// The texts of the hidden state columns: "ACTUAL", "UPDATE" or empty.
const char* StateText(int state);

// The rows of the devices (in device-list order; planned devices get none, their index is
// skipped); without an index every state is 0.
std::vector<UpdaterRow> UpdaterRows(const std::vector<std::pair<device::DeviceInfo, bool>>& devices,
                                    const LibraryIndex* index);

// "Mark OldLib" (0), "Mark OldSpk" (1), "Mark OldFW" (2): the marks that the rows get, true
// exactly where that state is "UPDATE".
std::vector<bool> MarkOld(const std::vector<UpdaterRow>& rows, int kind);

} // namespace libraries

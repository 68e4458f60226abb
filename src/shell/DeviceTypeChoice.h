#pragma once

// The rows of the "Set DeviceType" dialog: every enabled product of the product table, with its
// index in the table (disabled records count), name, type and the DSP module name of the type.
// Reentrant: no shared state.

#include "shell/ProductTable.h"

#include <functional>
#include <string>
#include <vector>

namespace shell {

struct DeviceTypeRow {
    int index = 0;
    std::string productName;
    std::string typeId;
    std::string firmwareName;
    bool operator==(const DeviceTypeRow&) const = default;
};

struct DeviceTypeChoice {
    std::vector<DeviceTypeRow> rows;
    int selected = -1; // the last row of the device's type name; -1 for none
};

DeviceTypeChoice DeviceTypeRows(const PRODUCTNAMES& products, const std::string& deviceTypeName,
                                const std::function<std::string(int type)>& nameById);

// The product name of the chosen row's table index; empty when the index is outside the table.
std::string ChosenTypeName(const PRODUCTNAMES& products, int index);

} // namespace shell

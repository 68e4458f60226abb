#pragma once

// The rows of the "Device Settings" editor over a product's designer data: the tile size in
// metres, the tile kind chosen from a list, the picture and the texts the Add menus group
// products by. Taking the rows from a record and writing them back are pure functions.

#include "shell/ProductTable.h"

#include <array>
#include <string>
#include <string_view>

namespace rack {

// The tile kinds offered, in list order; a kind that is none of them shows as entry 0.
inline constexpr std::array<std::string_view, 4> kControlTypeChoices = {"unkown", "T_Selfpowered", "T_Amp",
                                                                        "T_Controller"};
inline constexpr double kMinLogicDimension = 0.01;
inline constexpr double kMaxLogicDimension = 10.0;

struct DeviceSettingsRows {
    double logicX = 0.5;
    double logicY = 0.5;
    int controlType = 0;
    std::string imageName;
    std::string speakerTyp;
    std::string category;
    std::string series;
    std::string manufacturerName;
};

DeviceSettingsRows ToRows(const shell::CustomDeviceData& data);
// Writes the rows into data; the sizes held within 0.01 .. 10, a negative kind index taken as 0.
void ApplyRows(const DeviceSettingsRows& rows, shell::CustomDeviceData& data);

} // namespace rack

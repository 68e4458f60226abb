/*
 * Converts between a product record and the editable rows of its settings. ToRows turns the tile
 * kind's text into a list index, and ApplyRows turns the index back into text and clamps the
 * sizes, so limits apply on writing only.
 */
#include "rack/DeviceSettingsRows.h"

#include <algorithm>

namespace rack {

DeviceSettingsRows ToRows(const shell::CustomDeviceData& data)
{
    DeviceSettingsRows rows;
    rows.logicX = data.logicCx;
    rows.logicY = data.logicCy;
    const auto found = std::find(kControlTypeChoices.begin(), kControlTypeChoices.end(), data.ControlType);
    // The offset from the list's start is the row index: "T_Amp" gives 2.
    rows.controlType = found == kControlTypeChoices.end() ? 0 : static_cast<int>(found - kControlTypeChoices.begin());
    rows.imageName = data.ImageName;
    rows.speakerTyp = data.SpeakerTyp;
    rows.category = data.Category;
    rows.series = data.Series;
    rows.manufacturerName = data.ManufacturerName;
    return rows;
}

void ApplyRows(const DeviceSettingsRows& rows, shell::CustomDeviceData& data)
{
    data.logicCx = std::clamp(rows.logicX, kMinLogicDimension, kMaxLogicDimension);
    data.logicCy = std::clamp(rows.logicY, kMinLogicDimension, kMaxLogicDimension);
    // Clamped at both ends because it indexes the array: 7 becomes 3.
    const int index = std::clamp(rows.controlType, 0, static_cast<int>(kControlTypeChoices.size()) - 1);
    data.ControlType = std::string(kControlTypeChoices[static_cast<size_t>(index)]);
    data.ImageName = rows.imageName;
    data.SpeakerTyp = rows.speakerTyp;
    data.Category = rows.category;
    data.Series = rows.series;
    data.ManufacturerName = rows.manufacturerName;
}

} // namespace rack

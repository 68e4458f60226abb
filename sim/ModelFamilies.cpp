/*
 * Looks up the block lengths and layouts of a model family by device type code. Ten families are
 * ready rows in a table that FamilyOf searches; the RWB types bypass it, because their counts are
 * worked out from the type name.
 */
#include "sim/ModelFamilies.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

struct FamilyRow {
    std::array<int, 6> types; // unused places 0
    FamilyTraits traits;
};

// The block lengths are the ones each family's handler decodes as its full layout.
const std::array<FamilyRow, 10> kFamilies = {{
    {{110}, {"Kelo12", 3, 3, 6, 4, 2, true, 1, 1, 4, 28}},
    {{120, 121}, {"Kelo44", 8, 8, 12, 4, 4, true, 4, 4, 4, 28}},
    {{112, 114, 118, 126}, {"Kelo24", 6, 6, 12, 4, 4, true, 2, 2, 4, 28}},
    {{99, 104, 105, 111}, {"Kelo2S", 6, 6, 12, 4, 4, false, 2, 2, 4, 28}},
    {{106}, {"KELO3JUV", 10, 10, 12, 8, 8, false, 2, 2, 8, 29}},
    {{107, 108, 109, 113, 117, 122}, {"KELO3", 8, 8, 12, 8, 4, true, 4, 0, 4, 28, true}},
    {{123, 124}, {"KELO88", 16, 12, 24, 8, 8, false, 8, 4, 8, 29}},
    {{101, 102}, {"Z6", 12, 12, 24, 8, 8, false, 4, 4, 8, 28}},
    {{115}, {"Morra", 18, 18, 12, 16, 16, false, 2, 2, 8, 29}},
    {{125}, {"VORQ", 20, 20, 12, 16, 18, false, 2, 2, 8, 29}},
}};

constexpr int kRwbTypes[] = {116, 119};

FamilyTraits Rwb(std::string_view typeName)
{
    // Any name but exactly "RWB200" gets the small counts: 12 inputs and 6 outputs, so 18 live
    // values instead of 36.
    const bool large = typeName == "RWB200";
    const int inputs = large ? 24 : 12;
    const int outputs = large ? 12 : 6;
    return {"RWB", inputs + outputs, inputs + outputs, inputs, 8, outputs, false, inputs, inputs, 8, 0, false, true};
}

} // namespace

std::optional<FamilyTraits> FamilyOf(int deviceType, std::string_view typeName)
{
    if (std::find(std::begin(kRwbTypes), std::end(kRwbTypes), deviceType) != std::end(kRwbTypes))
        return Rwb(typeName);
    // Rows with fewer than six types are filled up with zeros, so without this test type 0 would
    // match the first row.
    if (deviceType == 0)
        return std::nullopt;
    for (const FamilyRow& row : kFamilies)
        if (std::find(row.types.begin(), row.types.end(), deviceType) != row.types.end())
            return row.traits;
    return std::nullopt;
}

} // namespace sim

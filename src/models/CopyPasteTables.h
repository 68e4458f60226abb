#pragma once

// The copy-and-paste object tables of the model families: for every clipboard address (effect,
// section, channel, band, parameter) the device object that holds it, built once per handler
// and handed to its clipboard. Also RWB's map from selection bits to (section, effect).

#include "device/OBJECT2.h"
#include "models/FamilyTraits.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace models {

// The clipboard's channel counts of a family; RWB's depend on its model name ("RWB200").
ClipboardChannels ClipboardChannelsOf(ModelFamily family, std::string_view typeName);

// The family's table with the given channel counts.
device::OBJECT2 BuildClipboardTable(ModelFamily family, const ClipboardChannels& channels);

// One row of RWB's effect selection: a bit of the selection mask and the block it selects,
// stored as 65536 * section + effect.
struct RwbSelectionRow {
    uint32_t bit = 0;
    int sectionEffect = 0;

    int Section() const { return sectionEffect >> 16; }
    int Effect() const { return sectionEffect & 0xFFFF; }
};

// RWB's selection rows, in the order they are entered.
const std::vector<RwbSelectionRow>& RwbEffectSelection();

} // namespace models

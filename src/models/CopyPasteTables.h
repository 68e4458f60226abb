#pragma once

// The effect-clipboard object tables of the model families: where each clipboard address lives
// among a model's parameter objects.

#include "device/OBJECT2.h"
#include "models/ModelHandler.h"

#include <cstdint>
#include <map>

namespace models {

// The table of a family with the given channel counts per section.
device::OBJECT2 BuildClipboardTable(Family family, int inputs, int outputs, int buses);
// The RWB model's map of selection bits to (section, effect), stored as 65536 * section + effect.
std::map<uint32_t, int> BuildRwbEffectSelection();

} // namespace models

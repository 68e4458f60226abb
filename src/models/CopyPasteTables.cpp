// The effect-clipboard object tables. Minimal version, replaced by the full tables: the channel
// counts only.

#include "models/CopyPasteTables.h"

namespace models {

device::OBJECT2 BuildClipboardTable(Family, int inputs, int outputs, int buses)
{
    device::OBJECT2 table;
    table.inputs = inputs;
    table.outputs = outputs;
    table.buses = buses;
    return table;
}

std::map<uint32_t, int> BuildRwbEffectSelection() { return {}; }

} // namespace models

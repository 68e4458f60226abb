#pragma once

// What the equaliser, FIR and crossover diagram objects share about bands: showing a band
// value from the device, the value ranges the device gives its bands, and the device value a
// drag of a band writes. GUI thread only.

#include "maths/DiagramBands.h"

#include <optional>
#include <vector>

namespace model {
class ObjectList;
}
namespace widgets {
class BandDiagram;
}

namespace guiobj {

class StageRecompute;

// Shows value v of band parameter sid: the type (and the band number as the stage's name),
// frequency, gain / 10 or Q / 1000 of the band's stage, which is marked for recomputation.
// -1 for a sid below the first band, 0 otherwise (also when no stage has the band's key).
int ShowBandValue(widgets::BandDiagram& diagram, StageRecompute& stages, int sid, int v);

// The ranges of frequency (Hz), gain (dB) and Q over the bands' parameters, starting from
// the given ranges; a band counts when the device has its type parameter.
struct BandRanges {
    maths::CollectedRange frequency;
    maths::CollectedRange gain;
    maths::CollectedRange q;
};
BandRanges CollectBandRanges(const model::ObjectList* list, int id, const std::vector<int>& keys,
                             BandRanges start);
// The ranges as the diagram's edit limits; every stage is recomputed.
void ApplyEditLimits(widgets::BandDiagram& diagram, const BandRanges& ranges);

// The parameter sid and device value that a change of the given code (1 type, 2 frequency,
// 3 gain, 4 Q) of stage stageId writes; nothing for other codes.
struct BandWrite {
    int sid = 0;
    int value = 0;
    maths::BandField field = maths::BandField::Type;
};
std::optional<BandWrite> BandWriteOf(const widgets::BandDiagram& diagram, int stageId, int code);

// Every entry of `name` in the descriptor whose leading number lies in first..last, in order.
class CInit;
std::vector<int> BandNumbers(const CInit& descriptor, const char* name, int first, int last);

} // namespace guiobj

/*
 * Translates between a device's band parameters and the stages of a band diagram. Incoming values
 * are resolved from sid to stage and field, converted to shown units and set, and the stage is
 * marked for recomputation; outgoing edits take the reverse path from a stage and change code to a
 * sid and device value. The ranges collected from the device's parameter objects are meant to be
 * passed on as the diagram's edit limits.
 */
#include "guiobj/BandBinding.h"

#include "guiobj/CInit.h"
#include "guiobj/StageRecompute.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "widgets/BandDiagram.h"

#include <string>

namespace guiobj {

using maths::BandField;

int ShowBandValue(widgets::BandDiagram& diagram, StageRecompute& stages, int sid, int v)
{
    const auto slot = maths::BandSlotOf(sid);
    if (!slot)
        return -1;
    switch (slot->field) {
    case BandField::Type:
        diagram.ChangeType(slot->key, v, false, false);
        // Bands count from 0 here, so band 0 is shown as "1".
        diagram.SetStageName(slot->key, std::to_string(slot->band + 1).c_str());
        break;
    case BandField::Frequency: diagram.SetFreq(slot->key, static_cast<float>(v), false, false); break;
    case BandField::Gain: diagram.SetGain(slot->key, maths::GainDb(v), false, false); break;
    case BandField::Q: diagram.SetQ(slot->key, maths::QValue(v), false, false); break;
    }
    // A band without a stage in the diagram is not marked, yet still counts as handled.
    if (diagram.GraphIndex(slot->key) >= 0)
        stages.Mark(slot->key);
    return 0;
}

BandRanges CollectBandRanges(const model::ObjectList* list, int id, const std::vector<int>& keys, BandRanges start)
{
    if (!list)
        return start;
    // The cast only serves the lookups; nothing is written through it.
    auto& objects = const_cast<model::ObjectList&>(*list);
    const auto intAt = [&](int sid) {
        return objects.FindObjectT<int>(model::Obj(static_cast<uint16_t>(id), static_cast<uint16_t>(sid)).Key());
    };
    for (int key : keys) {
        if (!objects.FindObject(model::Obj(static_cast<uint16_t>(id), static_cast<uint16_t>(key)).Key()))
            continue;
        // A parameter the device lacks leaves its range as it was, while the band's others still
        // count.
        if (const auto* f = intAt(key + 1))
            start.frequency.Take(static_cast<float>(f->min), static_cast<float>(f->max));
        // Limits arrive in device units: a gain minimum of -180 widens the range to -18 dB.
        if (const auto* g = intAt(key + 2))
            start.gain.Take(maths::GainDb(g->min), maths::GainDb(g->max));
        if (const auto* q = intAt(key + 3))
            start.q.Take(maths::QValue(q->min), maths::QValue(q->max));
    }
    return start;
}

void ApplyEditLimits(widgets::BandDiagram& diagram, const BandRanges& ranges)
{
    diagram.fmin = ranges.frequency.low;
    diagram.fmax = ranges.frequency.high;
    diagram.gmin = ranges.gain.low;
    diagram.gmax = ranges.gain.high;
    diagram.qmin = ranges.q.low;
    diagram.qmax = ranges.q.high;
    diagram.UpdateAll(false);
    diagram.Refresh();
}

std::optional<BandWrite> BandWriteOf(const widgets::BandDiagram& diagram, int stageId, int code)
{
    BandWrite write;
    switch (code) {
    case 1:
        write.field = BandField::Type;
        write.value = diagram.GetType(stageId);
        break;
    case 2:
        write.field = BandField::Frequency;
        write.value = maths::FrequencyHz(diagram.GetFreq(stageId));
        break;
    case 3:
        write.field = BandField::Gain;
        write.value = maths::GainTenths(diagram.GetGain(stageId));
        break;
    case 4:
        write.field = BandField::Q;
        write.value = maths::QThousandths(diagram.GetQ(stageId));
        break;
    default: return std::nullopt;
    }
    // The enum's number is the sid offset, so BandField must keep the parameter order that
    // CollectBandRanges reads at key + 1 to key + 3.
    write.sid = stageId + static_cast<int>(write.field);
    return write;
}

std::vector<int> BandNumbers(const CInit& descriptor, const char* name, int first, int last)
{
    std::vector<int> numbers;
    for (const auto& [key, value] : descriptor.params) {
        if (key != name)
            continue;
        // Entries without a leading number or outside the inclusive bounds are skipped; duplicates
        // stay.
        const auto n = maths::LeadingDecimal(value);
        if (n && *n >= first && *n <= last)
            numbers.push_back(*n);
    }
    return numbers;
}

} // namespace guiobj

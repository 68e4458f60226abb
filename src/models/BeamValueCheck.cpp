/*
 * Copies the limits of the array, beam, delay and gain objects out of a device's list at
 * construction, counts the outputs found there, and answers later queries from that copy alone.
 * Both CanHold overloads end in Within, which also compares the number type.
 */
#include "models/BeamValueCheck.h"

#include "model/ObjectList.h"
#include "models/BeamArray.h"

#include <cmath>

namespace models {

namespace {
constexpr int kArrayId = 15;
constexpr int kDelayId = 24; // (24, 14 + k): delay of array output k
constexpr int kGainId = 26;  // (26, 10 k + 10): gain of array output k
} // namespace

BeamValueCheck::BeamValueCheck(const model::ObjectList& list, int beamId, bool steersDelays)
{
    const auto lock = list.LockValues();
    for (const model::ObjectO& object : list) {
        if (object.id != kArrayId && object.id != beamId && object.id != kDelayId && object.id != kGainId)
            continue;
        // The first object under a key is the one the list finds.
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
            ranges_.try_emplace(object.Key(), Range{double(ints->min), double(ints->max), false});
        else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
            ranges_.try_emplace(object.Key(), Range{double(floats->min), double(floats->max), true});
    }
    const auto has = [this](int id, int sid) {
        return ranges_.count(model::Obj(uint16_t(id), uint16_t(sid)).Key()) != 0;
    };
    // Stops at the first output that lacks an object, whatever follows it. With three counted, the
    // next must have its gain at (26, 40) and, where delays are steered, its delay at (24, 17).
    while (outputs_ < BeamArray::kMaxElements && has(kGainId, 10 * (outputs_ + 1))
           && (!steersDelays || has(kDelayId, 14 + outputs_)))
        ++outputs_;
}

bool BeamValueCheck::CanHold(model::Obj key, int value) const { return Within(key, double(value), false); }

bool BeamValueCheck::CanHold(model::Obj key, float value) const
{
    return std::isfinite(value) && Within(key, double(value), true);
}

bool BeamValueCheck::Within(model::Obj key, double value, bool isFloat) const
{
    const auto found = ranges_.find(key.Key());
    // An unknown key or the other number type counts as not held, so a default-made check holds
    // nothing.
    if (found == ranges_.end() || found->second.isFloat != isFloat)
        return false;
    return value >= found->second.low && value <= found->second.high;
}

} // namespace models

#pragma once

// What a beam device can hold of its array's objects, decided in one place for every value the
// handler derives something from or writes: a value is held when it is finite and within the
// range the device's description gives its object. The ranges are taken when the handler is
// made, before it narrows what the pages offer (a beam's width angles follow its element count
// there, a planned array's counts its type name): what a device holds does not change with them.
// It also knows the outputs of the array the device has, each with its gain object and, where
// the family steers delays, its delay object.
// Made once, then only read: any thread.

#include "model/ObjectO.h"

#include <cstdint>
#include <unordered_map>

namespace model {
class ObjectList;
}

namespace models {

class BeamValueCheck {
public:
    BeamValueCheck() = default;
    // The ranges of the array's objects (id 15), the beam parameters (id beamId) and the output
    // delays (24) and gains (26) of a device's list.
    BeamValueCheck(const model::ObjectList& list, int beamId, bool steersDelays);

    bool CanHold(model::Obj key, int value) const;
    bool CanHold(model::Obj key, float value) const;
    // The array outputs, counted from the first while each has its objects, at most the largest
    // array's.
    int Outputs() const { return outputs_; }

private:
    struct Range {
        double low;
        double high;
        bool isFloat;
    };
    bool Within(model::Obj key, double value, bool isFloat) const;

    std::unordered_map<uint32_t, Range> ranges_;
    int outputs_ = 0;
};

} // namespace models

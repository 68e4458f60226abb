#pragma once

// One int value for one object of a device: what the decoders of a device's blocks hand over
// for publishing, one object each.

#include "model/ObjectO.h"

namespace model {

struct KeyedValue {
    Obj key;
    int value = 0;

    bool operator==(const KeyedValue&) const = default;
};

} // namespace model

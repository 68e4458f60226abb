#pragma once

// One int value for one object of the device: what the decoders and translators of the model
// helpers hand back for publishing.

#include "model/ObjectO.h"

namespace models {

struct ObjectValue {
    model::Obj key;
    int value = 0;

    bool operator==(const ObjectValue&) const = default;
};

} // namespace models

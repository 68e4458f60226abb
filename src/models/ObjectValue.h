#pragma once

// One int value for one object of the device: what the decoders and translators of the model
// helpers hand back for publishing.

#include "model/KeyedValue.h"

namespace models {

using ObjectValue = model::KeyedValue;

} // namespace models

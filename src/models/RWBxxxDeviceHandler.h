#pragma once

// The model handler of the RWB family (device types 116, 119): input, output and bus counts by
// the model name.

#include "models/FamilyHandler.h"

namespace models {

using RWBxxxDeviceHandler = FamilyHandler<Family::RWB>;
extern template class FamilyHandler<Family::RWB>;

} // namespace models

#pragma once

// The model handler of the Kelo24 family (device types 112, 114, 118, 126).

#include "models/FamilyHandler.h"

namespace models {

using CKelo24DeviceHandler = FamilyHandler<Family::Kelo24>;
extern template class FamilyHandler<Family::Kelo24>;

} // namespace models

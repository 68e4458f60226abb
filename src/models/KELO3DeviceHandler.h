#pragma once

// The model handler of the KELO3 family (device types 107, 108, 109, 113, 117, 122).

#include "models/FamilyHandler.h"

namespace models {

using KELO3DeviceHandler = FamilyHandler<Family::KELO3>;
extern template class FamilyHandler<Family::KELO3>;

} // namespace models

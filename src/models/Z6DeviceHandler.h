#pragma once

// The model handler of the Z6 family (device types 101, 102).

#include "models/FamilyHandler.h"

namespace models {

using Z6DeviceHandler = FamilyHandler<Family::Z6>;
extern template class FamilyHandler<Family::Z6>;

} // namespace models

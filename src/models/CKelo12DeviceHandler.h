#pragma once

// The model handler of the Kelo12 family (device types 110).

#include "models/FamilyHandler.h"

namespace models {

using CKelo12DeviceHandler = FamilyHandler<Family::Kelo12>;
extern template class FamilyHandler<Family::Kelo12>;

} // namespace models

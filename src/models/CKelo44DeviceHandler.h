#pragma once

// The model handler of the Kelo44 family (device types 120, 121).

#include "models/FamilyHandler.h"

namespace models {

using CKelo44DeviceHandler = FamilyHandler<Family::Kelo44>;
extern template class FamilyHandler<Family::Kelo44>;

} // namespace models

#pragma once

// The model handler of the VORQ family (device types 125).

#include "models/FamilyHandler.h"

namespace models {

using TARVI_VORQDeviceHandler = FamilyHandler<Family::VORQ>;
extern template class FamilyHandler<Family::VORQ>;

} // namespace models

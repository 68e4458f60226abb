#pragma once

// The model handler of the Morra family (device types 115).

#include "models/FamilyHandler.h"

namespace models {

using TARVI_MorraBeamDeviceHandler = FamilyHandler<Family::Morra>;
extern template class FamilyHandler<Family::Morra>;

} // namespace models

#pragma once

// The model handler of the KELO3JUV family (device types 106).

#include "models/FamilyHandler.h"

namespace models {

using KELO3JUVDeviceHandler = FamilyHandler<Family::KELO3JUV>;
extern template class FamilyHandler<Family::KELO3JUV>;

} // namespace models

#pragma once

// The model handler of the Kelo2S family (device types 99, 104, 105, 111).

#include "models/FamilyHandler.h"

namespace models {

using CKelo2SDeviceHandler = FamilyHandler<Family::Kelo2S>;
extern template class FamilyHandler<Family::Kelo2S>;

} // namespace models

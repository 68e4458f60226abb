#pragma once

// The model handler of the KELO88 family (device types 123, 124).

#include "models/FamilyHandler.h"

namespace models {

using KELO88Handler = FamilyHandler<Family::KELO88>;
extern template class FamilyHandler<Family::KELO88>;

} // namespace models

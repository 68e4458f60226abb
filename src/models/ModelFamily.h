#pragma once

// The eleven model families of the device handlers; their fixed facts are the rows of
// FamilyTraits.

#include <string_view>

namespace models {

enum class ModelFamily : int {
    Kelo12,
    Kelo44,
    Kelo24,
    Kelo2S,
    KELO3JUV,
    KELO3,
    KELO88,
    Z6,
    Morra,
    VORQ,
    RWB,
};

// The short name the handler classes use.
using Family = ModelFamily;

inline constexpr ModelFamily kAllFamilies[] = {
    ModelFamily::Kelo12, ModelFamily::Kelo44, ModelFamily::Kelo24, ModelFamily::Kelo2S,
    ModelFamily::KELO3JUV, ModelFamily::KELO3, ModelFamily::KELO88, ModelFamily::Z6,
    ModelFamily::Morra, ModelFamily::VORQ, ModelFamily::RWB,
};

// The handler class name of the family, as its log lines begin.
std::string_view ClassName(ModelFamily family);

} // namespace models

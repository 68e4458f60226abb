#pragma once

// The eleven model families of the device handlers and the fixed facts the shared tables and
// helpers of the families need: class name and the object id of the output limiters.

#include <span>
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

// The object id that holds the output limiters of the family (RWB has none: 0).
int LimiterObjectId(ModelFamily family);

// The beam-array families (linked units, beam steering).
bool IsBeamFamily(ModelFamily family);

// The device types of the family that carry speaker settings (none: the family has no speakers).
std::span<const int> SpeakerTypes(ModelFamily family);

// The families that take part in the daisy-chain test (Kelo12, Kelo44, Kelo24, KELO3).
bool AnswersDaisyChain(ModelFamily family);

// Whether the speaker table's rows are numbered after the presets (all but Kelo12 and Kelo2S).
bool SpeakersAfterPresets(ModelFamily family);

} // namespace models

#pragma once

#include <optional>
#include <string_view>

namespace sim {

// What a device of one model family holds beyond its description: the lengths of its live
// status blocks, of its speaker test object and its speaker stores, and whether it sits on the
// daisy-chain bus.
struct FamilyTraits {
    std::string_view label;
    int liveValues = 0;       // (48, 100): live values of inputs and outputs
    int liveConverted = 0;    // (48, 101): the converted block
    int floatReadings = 0;    // (48, 104): float readings
    int speakerTestWords = 0; // (21, 39): one word per tested channel
    int speakerOutputs = 0;   // (5, 30 + x): one speaker store command per output
    bool daisyChain = false;  // (7, 22) and (7, 23)
};

// The family of a device type code (99 to 126 but 100 and 103); the RWB family's counts
// depend on the type name ("RWB200" is the large one). Empty for any other type.
std::optional<FamilyTraits> FamilyOf(int deviceType, std::string_view typeName);

} // namespace sim

#pragma once

#include <optional>
#include <string_view>

namespace sim {

// What a device of one model family holds beyond its description: the lengths and layouts of
// its live status blocks, of its speaker test object and its speaker stores, and whether it sits
// on the daisy-chain bus.
struct FamilyTraits {
    std::string_view label;
    int liveValues = 0;       // (48, 100): live values of inputs and outputs
    int liveConverted = 0;    // (48, 101): the converted block
    int floatReadings = 0;    // (48, 104): float readings
    int speakerTestWords = 0; // (21, 39): one word per tested channel
    int speakerOutputs = 0;   // (5, 30 + x): one speaker store command per output
    bool daisyChain = false;  // (7, 22) and (7, 23)
    int liveInputs = 0;       // the inputs at the head of (48, 100); outputs follow
    int convertedInputs = 0;  // the same for (48, 101)
    int statusGroup = 4;      // (48, 102): limit bits of the outputs from bit 0, clip bits from here
    int limiterId = 0;        // object of the output limiters (threshold at (id, 10k + 10)); 0 none
    bool pairedLevels = false; // (48, 101) holds a voltage and a current level per output
    bool inputReadings = false; // (48, 104) holds one compressor reading per input
};

// The family of a device type code (99 to 126 but 100 and 103); the RWB family's counts
// depend on the type name ("RWB200" is the large one). Empty for any other type.
std::optional<FamilyTraits> FamilyOf(int deviceType, std::string_view typeName);

} // namespace sim

#pragma once

#include "sim/SimObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Which objects of a device type belong to its preset, speaker and setting memories (keys
// id | sid << 16, in the type's order).
struct LibraryKeys {
    std::vector<std::uint32_t> preset;
    std::vector<std::uint32_t> speaker;                       // the speaker objects of output 0
    std::vector<std::vector<std::uint32_t>> speakerOfOutput;  // [output]: its speaker objects
    std::vector<std::uint32_t> setting;
};

// What a source knows about a device type beyond its objects.
struct TypeProfile {
    std::string name;
    LibraryKeys library;
    std::string software; // the software revision the type's description was made for ("2.0.0")
};

// Yields the objects a device of a type starts with. Implementations: the built-in list, an
// object file, and the device description files. Must be thread-safe for const calls.
class ObjectSource {
public:
    virtual ~ObjectSource() = default;
    virtual std::vector<SimObject> ObjectsOf(int deviceType) const = 0;
    // The type's name and memories; empty when the source does not know them.
    virtual TypeProfile ProfileOf(int) const { return {}; }
};

} // namespace sim

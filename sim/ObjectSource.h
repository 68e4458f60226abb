#pragma once

#include "sim/SimObject.h"

#include <vector>

namespace sim {

// Yields the objects a device of a type starts with. Implementations: the built-in list, an
// object file, and (later) the device description files. Must be thread-safe for const calls.
class ObjectSource {
public:
    virtual ~ObjectSource() = default;
    virtual std::vector<SimObject> ObjectsOf(int deviceType) const = 0;
};

} // namespace sim

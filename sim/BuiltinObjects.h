#pragma once

#include "sim/ObjectSource.h"

namespace sim {

// A small list of objects every simulated device has, whatever its type: identity, control
// objects, presets, a few integer, float and text parameters.
class BuiltinObjects final : public ObjectSource {
public:
    std::vector<SimObject> ObjectsOf(int deviceType) const override;
};

} // namespace sim

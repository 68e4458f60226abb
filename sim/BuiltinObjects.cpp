/*
 * Builds the same start set afresh on each call. The device type is only stored as the value of
 * object (1, 1) and selects nothing, so a type nobody has described gets the full list as well.
 */
#include "sim/BuiltinObjects.h"

namespace sim {

std::vector<SimObject> BuiltinObjects::ObjectsOf(int deviceType) const
{
    std::vector<SimObject> objects = {
        SimObject::Ints(1, 1, {deviceType}),              // device type
        SimObject::Ints(1, 2, {100}),                     // firmware version
        SimObject::Ints(1, 3, {0}),
        SimObject::Ints(1, 100, {0}),                     // control: load all
        SimObject::Ints(1, 101, {0}),
        SimObject::Ints(1, 102, {0}),
        SimObject::Ints(1, 103, {0}),
        SimObject::Text(2, 1, "Simulated device"),        // device name
        SimObject::Floats(3, 1, {0.0f}),                  // gain
        SimObject::Floats(3, 2, {0, 0, 0, 0, 0, 0, 0, 0}), // channel gains
        SimObject::Ints(4, 1, {0, 0, 0, 0}),              // channel mutes
        SimObject::Ints(5, 9, {0}),                       // output preset
        SimObject::Ints(5, 10, {0}),                      // current preset
        SimObject::Ints(5, 11, {0}),
        SimObject::Ints(6, 1, {0}),
        SimObject::Ints(10, 15, {0}),
        SimObject::Ints(18, 1, {0}),
    };
    // Eight texts, (9, 9) to (9, 16). The length is given to std::string explicitly so that each
    // holds 16 NUL bytes and not an empty text, which a literal ending at its first NUL would
    // give.
    for (std::uint16_t preset = 0; preset < 8; ++preset)
        objects.push_back(SimObject::Text(9, static_cast<std::uint16_t>(9 + preset),
                                          std::string(16, '\0')));
    return objects;
}

} // namespace sim

#pragma once

#include "sim/ObjectSource.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class ObjectList;
}

namespace sim {

// The objects of every device type of a device description file ("dspobj.xml", or its
// enciphered twin "dspobj.xml$", deciphered with the system key), read by the program's own
// description reader: a simulated device starts with its type's objects and initial values.
// Immutable after Load, so safe to share between threads.
class DescriptionObjects final : public ObjectSource {
public:
    // false with a message when the file cannot be read or parsed; a path ending in '$' is
    // deciphered with systemKey.
    bool Load(const std::string& path, std::string& error, std::string_view systemKey = {});
    // Takes the lists of a description read elsewhere.
    void Add(const model::ObjectList& list);

    std::vector<SimObject> ObjectsOf(int deviceType) const override;
    TypeProfile ProfileOf(int deviceType) const override;
    bool Describes(int deviceType) const { return types_.count(deviceType) != 0; }
    std::vector<int> Types() const;

private:
    struct Type {
        std::vector<SimObject> objects;
        TypeProfile profile;
    };
    std::map<int, Type> types_;
};

// The values of an object list as a simulated device holds them (ints, floats, bytes).
std::vector<SimObject> SimObjectsOf(const model::ObjectList& list);
// Which objects of the list its preset, speaker and setting memories keep, from their flags:
// preset objects, speaker-library objects by output channel, and system parameters outside
// the processing block.
LibraryKeys LibraryKeysOf(const model::ObjectList& list);

} // namespace sim

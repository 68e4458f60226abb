#pragma once

#include "sim/ObjectSource.h"

#include <string>

namespace sim {

// Objects read from a text file, one object a line; every device type gets the same objects.
//   <id> <sid> int <value>...      32-bit integers
//   <id> <sid> float <value>...    32-bit floats
//   <id> <sid> text <characters>   the rest of the line, as bytes
// Blank lines and lines starting with '#' are skipped.
class ObjectFile final : public ObjectSource {
public:
    // false with a message naming the line when the file cannot be read or a line is malformed.
    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::string& text, std::string& error);
    std::vector<SimObject> ObjectsOf(int deviceType) const override;

private:
    std::vector<SimObject> objects_;
};

} // namespace sim

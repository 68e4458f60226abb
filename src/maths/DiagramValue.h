#pragma once

// One point of a diagram graph, shared by the graph control and the Qt-free response maths.

#include <cstdint>
#include <vector>

namespace maths {

enum DiagramValueFlag : std::uint32_t {
    VF_FIXED = 0x01,       // never picked by a click or a rubber band
    VF_POINT = 0x02,       // marker drawn in the points-only style
    VF_LINE = 0x04,        // segment from the previous point drawn
    VF_LABEL_X = 0x08,
    VF_LABEL_Y = 0x10,
    VF_LABEL_INDEX = 0x20,
    VF_LABEL_NAME = 0x40,
};

struct DiagramValue {
    DiagramValue(float x_ = 0, float y_ = 0) : x(x_), y(y_) {}

    float x;
    float y;
    std::uint32_t flags = VF_POINT | VF_LINE;

    bool operator==(const DiagramValue&) const = default;
};

using DiagramValues = std::vector<DiagramValue>;

} // namespace maths

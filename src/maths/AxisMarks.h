#pragma once

// Axis mark placement for the graph control: "nice" linear steps from a step table and decade
// based marks on a logarithmic axis. Pure functions, no GUI.

#include <string>
#include <vector>

namespace maths {

struct AxisMark {
    float value = 0;
    std::string label; // empty for an unlabelled mark
};

using AxisMarkList = std::vector<AxisMark>;

// Upper bound on the marks of one axis; a larger request (huge resolution, tiny step lost in
// float precision) keeps the marks built so far instead of looping on.
inline constexpr int kMaxAxisMarks = 1000;

// Rebuilds `marks` for min..max. Leaves the list unchanged when min == max, when a log axis
// has min <= 0, or when the bounds are not finite. A resolution below 1 counts as 10.
void BuildMarks(float min, float max, int resolution, const std::vector<float>& steps, bool log,
                AxisMarkList& marks);

// True when BuildMarks with these bounds leaves the list as it is.
bool KeepsMarks(float min, float max, bool log);

// "%g" formatting of a mark value, independent of the C locale.
std::string FormatMarkValue(double value);

} // namespace maths

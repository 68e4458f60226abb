#pragma once

// What the rack element draws, in metres: its opening, its two rails with two holes per height
// unit, its castor wheels, and the box that stands for an element in the 3D room. Pure
// functions; the widgets convert to pixels and paint.

#include "rack/Geometry.h"

#include <array>
#include <vector>

namespace rack {

// The black opening of a rack of units height units, in the rack's own metres.
MetreRectD RackOpening(int units);
// The x of the left edge of the left and the right rail.
inline constexpr double kLeftRailX = 0.03;
inline constexpr double kRightRailX = 0.496725;
inline constexpr double kRailTop = 0.03;
// The rail strip and its holes (circles 0.01 m wide), two per unit, from the top.
MetreRectD RailStrip(double x, double y, int units);
std::vector<MetreRectD> RailHoles(double x, double y, int units);

// Height of the wheel strip in pixels, and the pen of a wheel drawn r pixels high.
int WheelStripHeight(float scale);
int WheelPenWidth(int pixelHeight);
struct WheelShape {
    MetreRectD outer;
    MetreRectD inner;
    std::vector<std::array<double, 2>> bracket; // the light grey polygon
};
WheelShape Wheel(const MetreRectD& r);

// The box of an element in the room: x keeps the sheet's horizontal place, y comes from the
// element's height, z is 10 - top so that lower elements stand nearer the front.
struct Box3D {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
};
Box3D ElementBox(const MetreRect& rect, float depth);

// The six faces in drawing order: red (z1), green (z2), blue (x1), yellow (x2), magenta (y2),
// cyan (y1); each with its four corners in order.
struct Vertex3D {
    float x = 0, y = 0, z = 0;
};
struct BoxFace {
    std::array<float, 3> colour{};
    std::array<Vertex3D, 4> corners{};
};
std::array<BoxFace, 6> BoxFaces(const Box3D& box);

} // namespace rack

/*
 * Works out the rack's shapes in metres from fixed measures and the height in units, and the box
 * and coloured faces that stand for an element in the room. The functions share no state;
 * ElementBox makes the box that BoxFaces takes apart.
 */
#include "rack/RackDrawing.h"

#include "rack/ElementData.h"

namespace rack {

namespace {
constexpr double kHoleSize = 0.01;
constexpr double kFirstHoleCentre = 0.00635;
constexpr double kSecondHoleOffset = 0.03175;
constexpr double kWheelStrip = 0.1;
} // namespace

// The fields run left, right, top, bottom. The width is 0.4826 for any number of units.
MetreRectD RackOpening(int units) { return {0.03, 0.5126, 0.03, units * kRackUnit + 0.03}; }

MetreRectD RailStrip(double x, double y, int units) { return {x, x + kRailWidth, y, y + units * kRackUnit}; }

std::vector<MetreRectD> RailHoles(double x, double y, int units)
{
    std::vector<MetreRectD> holes;
    // Centres the hole across the rail.
    const double left = x + (kRailWidth - kHoleSize) / 2;
    for (int i = 0; i < units; ++i) {
        // The centres lie 0.00635 and 0.0381 below the top of each unit; half a hole is taken off
        // because the rectangle starts at its top edge.
        const double first = y + i * kRackUnit + kFirstHoleCentre - kHoleSize / 2;
        for (double top : {first, first + kSecondHoleOffset})
            holes.push_back({left, left + kHoleSize, top, top + kHoleSize});
    }
    return holes;
}

// The fraction is dropped: a scale of 155 gives 15 pixels.
int WheelStripHeight(float scale) { return static_cast<int>(kWheelStrip * scale); }

int WheelPenWidth(int pixelHeight) { return pixelHeight < 15 ? 1 : 3; }

WheelShape Wheel(const MetreRectD& r)
{
    // r must be more than 0.06 wide and high, or inner turns inside out.
    WheelShape wheel;
    wheel.outer = {r.left + 0.015, r.right - 0.015, r.top + 0.03, r.bottom};
    wheel.inner = {wheel.outer.left + 0.015, wheel.outer.right - 0.015, wheel.outer.top + 0.015,
                   wheel.outer.bottom - 0.015};
    const double knee = r.top + 0.7 * (r.bottom - r.top);
    wheel.bracket = {{r.left, r.top}, {r.right - 0.04, r.top}, {r.right - 0.04, knee}, {r.right - 0.06, knee}};
    return wheel;
}

Box3D ElementBox(const MetreRect& rect, float depth)
{
    const float l = rect.left;
    const float w = rect.right - rect.left;
    const float t = rect.top;
    const float h = rect.bottom - rect.top;
    const float z0 = 10.0f - t;
    return {l - w / 2, l + w, -h / 2, h, z0 - depth / 2, z0 + depth};
}

std::array<BoxFace, 6> BoxFaces(const Box3D& b)
{
    // Neighbouring corners of a face differ in one coordinate only, so its outline never crosses
    // itself; keep that order when changing a face.
    return {{
        {{1, 0, 0}, {{{b.x1, b.y1, b.z1}, {b.x2, b.y1, b.z1}, {b.x2, b.y2, b.z1}, {b.x1, b.y2, b.z1}}}},
        {{0, 1, 0}, {{{b.x1, b.y1, b.z2}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z2}}}},
        {{0, 0, 1}, {{{b.x1, b.y1, b.z1}, {b.x1, b.y1, b.z2}, {b.x1, b.y2, b.z2}, {b.x1, b.y2, b.z1}}}},
        {{1, 1, 0}, {{{b.x2, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x2, b.y2, b.z1}}}},
        {{1, 0, 1}, {{{b.x1, b.y2, b.z1}, {b.x2, b.y2, b.z1}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z2}}}},
        {{0, 1, 1}, {{{b.x1, b.y1, b.z1}, {b.x2, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x1, b.y1, b.z2}}}},
    }};
}

} // namespace rack

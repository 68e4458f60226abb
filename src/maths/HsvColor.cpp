/*
 * Turns a hue, saturation and value into bytes by choosing one of six 60-degree sectors and
 * blending within it.
 */
#include "maths/HsvColor.h"

#include <cmath>

namespace maths {
namespace {

std::uint8_t Channel(float c)
{
    const float scaled = c * 255;
    if (!(std::fabs(scaled) < 1e9f)) // NaN or far out of range: no undefined conversion
        return 0;
    // Values above 1 wrap instead of saturating: 1.5 scales to 382 and becomes 126.
    return static_cast<std::uint8_t>(static_cast<int>(scaled) & 0xFF);
}

Rgb MakeRgb(float r, float g, float b) { return {Channel(r), Channel(g), Channel(b)}; }

} // namespace

Rgb HsvToRgbValues(float hue, float s, float v)
{
    if (s == 0 || hue == -1)
        return MakeRgb(v, v, v);
    if (hue == 360) // a full turn is red, not an out-of-range sector
        hue = 0;
    const float h = hue / 60;
    // Written negated so that a NaN hue also ends here, before the conversion to int.
    if (!(h >= 0 && h < 6))
        return MakeRgb(s, s, s);
    const float sector = std::floor(h);
    // Position inside the sector: hue 90 gives sector 1 and f = 0.5, so red is halfway down at
    // full saturation.
    const float f = h - sector;
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (static_cast<int>(sector)) {
    case 0: return MakeRgb(v, t, p);
    case 1: return MakeRgb(q, v, p);
    case 2: return MakeRgb(p, v, t);
    case 3: return MakeRgb(p, q, v);
    case 4: return MakeRgb(t, p, v);
    case 5: return MakeRgb(v, p, q);
    default: return MakeRgb(s, s, s);
    }
}

} // namespace maths

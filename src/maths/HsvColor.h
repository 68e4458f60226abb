#pragma once

// Hue/saturation/value to red/green/blue, as the diagrams use it to give graphs distinct hues.

#include <cstdint>

namespace maths {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// hue in degrees (0..360; 360 is red again), saturation and value 0..1. Saturation 0 or hue -1
// gives grey; a hue outside 0..360 gives all three channels = saturation.
Rgb HsvToRgbValues(float hue, float saturation, float value);

} // namespace maths

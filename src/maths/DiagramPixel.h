#pragma once

// Conversion of computed coordinates to pixels without undefined behaviour.

#include <algorithm>
#include <cmath>

namespace maths {

inline constexpr double kPixelLimit = 1e7;

// Truncates toward zero; NaN gives 0 and values beyond +-kPixelLimit are capped.
inline int ClampToPixel(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

} // namespace maths

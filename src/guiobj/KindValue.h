#pragma once

// Conversions between the raw values of an element type and what a widget shows: scaled types
// show raw / scale; a number from a widget becomes raw by scaling and truncating toward zero.

#include "guiobj/ElementType.h"
#include "guiobj/StrTo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace guiobj {

template <typename T>
double RawToShown(RawOf<T> raw)
{
    return static_cast<double>(raw) / ValueTraits<T>::kScale;
}

// Truncates toward zero and keeps the result within the integer type (a NaN gives 0).
template <typename I>
I TruncateTo(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if constexpr (std::is_same_v<I, char>) {
        const long long wide = static_cast<long long>(std::clamp(truncated, -1e18, 1e18));
        return static_cast<char>(static_cast<signed char>(wide & 0xFF));
    } else {
        constexpr double lo = std::numeric_limits<I>::min();
        constexpr double hi = std::numeric_limits<I>::max();
        return static_cast<I>(std::clamp(truncated, lo, hi));
    }
}

// The raw value of a number a widget delivers in shown units.
template <typename T>
RawOf<T> ShownToRaw(double shown)
{
    if constexpr (std::is_same_v<RawOf<T>, float>)
        return static_cast<float>(shown);
    else
        return TruncateTo<RawOf<T>>(shown * ValueTraits<T>::kScale);
}

// The text of one value in the text display kinds: a char is the character itself.
template <typename T>
std::string KindValueText(RawOf<T> raw)
{
    if constexpr (std::is_same_v<T, char>)
        return std::string(1, raw);
    else
        return ValueToText<T>(raw);
}

} // namespace guiobj

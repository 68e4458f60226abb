#pragma once

// Conversions between the raw values of an element type and what a widget shows: scaled types
// show raw / scale; a number from a widget becomes raw by scaling and truncating toward zero.

#include "guiobj/ElementType.h"
#include "guiobj/StrTo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace guiobj {

// Relative distance from a whole raw value within which a scaled product counts as that value.
inline constexpr double kSinglePrecisionNoise = 1e-6;

// A raw value as a widget's number in shown units, the scaled types divided in single precision.
template <typename T>
double RawToWidget(RawOf<T> raw)
{
    if constexpr (ValueTraits<T>::kScale == 1)
        return static_cast<double>(raw);
    else
        return static_cast<double>(static_cast<float>(raw) / static_cast<float>(ValueTraits<T>::kScale));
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
    if constexpr (std::is_same_v<RawOf<T>, float>) {
        return static_cast<float>(shown);
    } else if constexpr (ValueTraits<T>::kScale == 1) {
        return TruncateTo<RawOf<T>>(shown);
    } else {
        // A shown value that went through single precision (raw / scale) lies a hair off its
        // raw value; that noise must not cost a raw unit when it is truncated back.
        const double product = shown * ValueTraits<T>::kScale;
        const double nearest = std::round(product);
        const bool noise = std::fabs(product - nearest) <= std::fabs(product) * kSinglePrecisionNoise;
        return TruncateTo<RawOf<T>>(noise ? nearest : product);
    }
}

// A whole number of shown units (a widget's integer value or bound) as a raw value, kept
// within the raw type.
template <typename T>
RawOf<T> WholeUnitsToRaw(int bound)
{
    using Raw = RawOf<T>;
    if constexpr (std::is_same_v<Raw, float>)
        return static_cast<float>(bound);
    else if constexpr (std::is_same_v<Raw, char>)
        return static_cast<char>(static_cast<signed char>(bound & 0xFF));
    else
        return static_cast<Raw>(std::clamp<int64_t>(int64_t{bound} * ValueTraits<T>::kScale,
                                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A raw value as whole shown units, truncated toward zero.
template <typename T>
int RawToWholeUnits(RawOf<T> raw)
{
    if constexpr (std::is_same_v<RawOf<T>, float>)
        return TruncateTo<int>(raw);
    else if constexpr (std::is_same_v<RawOf<T>, char>)
        return static_cast<signed char>(raw);
    else
        return static_cast<int>(raw) / ValueTraits<T>::kScale;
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

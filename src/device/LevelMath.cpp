/*
 * Converts between volts and levels in tenths of a decibel relative to 0.775 V, with integer
 * conversions that clamp at the limits.
 */
#include "device/LevelMath.h"

#include <climits>
#include <cmath>

namespace device {

namespace {
constexpr float kReferenceVolts = 0.775f;
constexpr int kSilentLevel = -1000;
} // namespace

int TruncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}

int SaturateToInt(int64_t value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

float LevelToVolts(int level)
{
    const float exponent = float(level) * 0.005f;
    const float power = float(std::pow(10.0, double(exponent)));
    return kReferenceVolts * power;
}

int TenthVoltsToLevel(float tenthVolts)
{
    // The negated comparison also sends NaN to the silent level, along with zero and negative
    // input.
    if (!(tenthVolts > 0.0f))
        return kSilentLevel;
    return TruncToInt(200.0f * std::log10(tenthVolts * 0.1f / kReferenceVolts));
}

int IntegerPower(int value, int load)
{
    if (load <= 0)
        return 0;
    // The square needs 64 bits: 100000 squared over 4 is 2500000000, which is then clamped to
    // INT_MAX.
    return SaturateToInt(int64_t(value) * int64_t(value) / load);
}

} // namespace device

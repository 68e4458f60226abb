/*
 * Converts delays through seconds of sound travel or plain time, and looks up unit names and
 * sample rates in small tables.
 */
#include "maths/DelayUnits.h"

#include <cstring>

namespace maths {

namespace {
// Indexed by DelayUnit, so the order must follow that enum.
const char* const kUnitNames[kDelayUnitCount] = {"m", "ft", "ms", "FS"};
constexpr int kRateTolerance = 999;
constexpr double kRates[] = {96000.0, 192000.0, 48000.0};
} // namespace

// At 96000 Hz, 3.43 m is 0.01 s and gives 960 samples; DelayFromSamples undoes the same steps.
double DelayToSamples(double x, int unit, double sampleRate)
{
    switch (unit) {
    case kDelayMetres: return sampleRate * x / kSpeedOfSound;
    case kDelayFeet: return kFootLength * x * sampleRate / kSpeedOfSound;
    case kDelayMilliseconds: return x / 1000.0 * sampleRate;
    case kDelaySamples: return x;
    default: return -1.0;
    }
}

double DelayFromSamples(double n, int unit, double sampleRate)
{
    switch (unit) {
    case kDelayMetres: return n / sampleRate * kSpeedOfSound;
    case kDelayFeet: return n / sampleRate * kSpeedOfSound / kFootLength;
    case kDelayMilliseconds: return n * 1000.0 / sampleRate;
    case kDelaySamples: return n;
    default: return -1.0;
    }
}

const char* DelayUnitName(int unit) { return unit >= 0 && unit < kDelayUnitCount ? kUnitNames[unit] : nullptr; }

int DelayUnitOf(const char* name)
{
    for (int unit = 0; unit < kDelayUnitCount; ++unit)
        if (name && std::strcmp(name, kUnitNames[unit]) == 0)
            return unit;
    return -1;
}

// Both ends of the tolerance count, so 47001 to 48999 give 48000. The ranges don't overlap, so the
// order of kRates has no effect.
std::optional<double> SampleRateOfCode(int code)
{
    for (double rate : kRates)
        if (code >= int(rate) - kRateTolerance && code <= int(rate) + kRateTolerance)
            return rate;
    return std::nullopt;
}

} // namespace maths

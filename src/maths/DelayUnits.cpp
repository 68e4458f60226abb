#include "maths/DelayUnits.h"

#include <cstring>

namespace maths {

namespace {
const char* const kUnitNames[] = {"m", "ft", "ms", "FS"};
constexpr int kUnitCount = 4;
} // namespace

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

const char* DelayUnitName(int unit) { return unit >= 0 && unit < kUnitCount ? kUnitNames[unit] : nullptr; }

int DelayUnitOf(const char* name)
{
    for (int unit = 0; unit < kUnitCount; ++unit)
        if (name && std::strcmp(name, kUnitNames[unit]) == 0)
            return unit;
    return -1;
}

} // namespace maths

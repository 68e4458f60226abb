/*
 * Converts delays between samples and units, and looks up units by name and sample rates by code.
 * The functions keep no state and do not round, so making whole samples is up to the caller.
 */
#include "guiobj/DelayUnits.h"

#include <cstring>

namespace guiobj {

double DelayToSamples(double x, int unit, double rate)
{
    // At 96000 Hz both 10 ms and 3.43 m give 960 samples.
    switch (unit) {
    case kDelayMetres: return (rate * x) / kSpeedOfSound;
    case kDelayFeet: return ((kFootLength * x) * rate) / kSpeedOfSound;
    case kDelayMilliseconds: return (x / 1000.0) * rate;
    case kDelaySamples: return x;
    default: return -1.0;
    }
}

double SamplesToDelay(double samples, int unit, double rate)
{
    // The rate is a divisor for all units but samples, so it must not be zero.
    switch (unit) {
    case kDelayMetres: return (samples / rate) * kSpeedOfSound;
    case kDelayFeet: return ((samples / rate) * kSpeedOfSound) / kFootLength;
    case kDelayMilliseconds: return (samples * 1000.0) / rate;
    case kDelaySamples: return samples;
    default: return -1.0;
    }
}

std::optional<int> DelayUnitOfName(const char* name)
{
    // The comparison is exact, case included: "MS" finds nothing. The name must not be null.
    for (int unit = 0; unit < kDelayUnitCount; ++unit)
        if (std::strcmp(name, kDelayUnitNames[unit]) == 0)
            return unit;
    return std::nullopt;
}

std::optional<double> SampleRateOfCode(int code)
{
    const auto near = [code](int rate) {
        // Codes 95001 to 96999 match 96000, giving offsets 0 to 1998. The wider type keeps the
        // subtraction from overflowing for extreme codes.
        const long long offset = static_cast<long long>(code) - (rate - 999);
        return offset >= 0 && offset <= 1998;
    };
    if (near(96000))
        return 96000.0;
    if (near(192000))
        return 192000.0;
    if (near(48000))
        return 48000.0;
    return std::nullopt;
}

} // namespace guiobj

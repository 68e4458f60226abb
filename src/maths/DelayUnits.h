#pragma once

// Conversion of delays between samples, which devices keep, and the units a person reads:
// metres and feet of sound travel at 343 m/s, milliseconds, or samples. Units are numbered as
// the delay fields list them. All in double precision, in the order the fields compute them, so
// a typed value turns into the same sample count everywhere. Stateless; any thread.

#include <optional>

namespace maths {

enum DelayUnit { kDelayMetres = 0, kDelayFeet = 1, kDelayMilliseconds = 2, kDelaySamples = 3 };
inline constexpr int kDelayUnitCount = 4;

inline constexpr double kSpeedOfSound = 343.0;          // metres per second
inline constexpr double kFootLength = double(0.3048f);  // metres per foot, as single precision gives it
inline constexpr double kDefaultSampleRate = 96000.0;   // Hz, until the device tells its own

// The shown value x in unit as samples, not yet cut to a whole number; -1 for an unknown unit.
double DelayToSamples(double x, int unit, double sampleRate);
// n samples in unit; -1 for an unknown unit.
double DelayFromSamples(double n, int unit, double sampleRate);
// The unit's name as fields show it after the number ("m", "ft", "ms", "FS"); null when unknown.
const char* DelayUnitName(int unit);
// The unit of a name, or -1.
int DelayUnitOf(const char* name);
// The sample rate a device reports through its rate code: within 999 of 48000, 96000 or
// 192000 (exclusive); nothing for other codes.
std::optional<double> SampleRateOfCode(int code);

} // namespace maths

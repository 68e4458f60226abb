#pragma once

// Delays in samples and in the units a person types them in: metres and feet of sound at
// 343 m/s, milliseconds, and samples; all through the device's sample rate.

#include <optional>

namespace guiobj {

enum DelayUnit { kDelayMetres = 0, kDelayFeet = 1, kDelayMilliseconds = 2, kDelaySamples = 3 };
inline constexpr int kDelayUnitCount = 4;
inline constexpr const char* kDelayUnitNames[kDelayUnitCount] = {"m", "ft", "ms", "FS"};

inline constexpr double kSpeedOfSound = 343.0;                        // m/s
inline constexpr double kFootLength = static_cast<double>(0.3048f);   // m, as single precision
inline constexpr double kDefaultSampleRate = 96000.0;                 // Hz

// Samples of a delay x in unit at rate; -1 for a unit that is none of the four.
double DelayToSamples(double x, int unit, double rate);
// A delay of samples in unit at rate; -1 for a unit that is none of the four.
double SamplesToDelay(double samples, int unit, double rate);
// The unit a name stands for ("m", "ft", "ms", "FS"), nothing for other texts.
std::optional<int> DelayUnitOfName(const char* name);
// The sample rate a device reports through its rate code: within 999 of 48000, 96000 or
// 192000 (exclusive); nothing for other codes.
std::optional<double> SampleRateOfCode(int code);

} // namespace guiobj

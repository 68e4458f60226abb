#pragma once

// Arithmetic of the output level conversions that stays defined for any device value: float
// results become ints by truncation, with NaN as 0 and out-of-range values saturated; integer
// sums and powers saturate instead of overflowing. Pure functions; any thread.

#include <cstdint>

namespace device {

int TruncToInt(float value);
int SaturateToInt(int64_t value);

// Output voltage in volts of a level in tenths of dBu.
float LevelToVolts(int level);
// Level in tenths of dBu of a voltage in tenths of volts; -1000 for 0 V or less.
int TenthVoltsToLevel(float tenthVolts);
// Power v² / load with integer division; 0 for a load of 0 or less.
int IntegerPower(int value, int load);

} // namespace device

#pragma once

// Number text as the data files hold it, independent of the C locale.

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace base {

// The integer null: no number.
inline constexpr int kIntNull = INT_MIN;
// The real null: no number. Any NaN reads as null.
inline constexpr double kDoubleNull = std::numeric_limits<double>::quiet_NaN();

inline bool IsNull(int value) { return value == kIntNull; }

// The value of one hexadecimal digit (either case), or -1 for any other byte.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
inline bool IsNull(double value) { return std::isnan(value); }

// Skips bytes up to 0x20, reads an optional sign and decimal digits and stops at the first
// other byte ("12abc" is 12, "1.9" is 1). No digits or a value outside 32 bits gives kIntNull.
// When end is given it receives the number of bytes read (0 when there was no number).
int ScanInt(std::string_view text, size_t* end = nullptr);

// Skips bytes up to 0x20, reads an optional sign, digits with "." or "," as the decimal point
// and an optional exponent, and stops at the first other byte. No digits, inf, nan or a value
// too large for a double gives kDoubleNull; a value too small gives 0.
double ScanDouble(std::string_view text, size_t* end = nullptr);

// 15 significant digits without trailing zeros; fixed notation for decimal exponents from -6
// to 14, else "d.ddde[-]N" ("1e15", "1.25e-10"). -0 is "0"; NaN and infinities give "".
std::string FormatDouble(double value);
// The same with 1 to 17 significant digits; 17 write every double so that it reads back
// exactly (0.1f widened: "0.10000000149011612").
std::string FormatDouble(double value, int significantDigits);

// Decimal text; kIntNull gives "".
std::string FormatInt(int value);

} // namespace base

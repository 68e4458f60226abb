#pragma once

// A value converter of a number field: formats a value as text, scans text back into a value
// and filters typed characters. Scan answers an invalid QVariant for a text it refuses.
// Converters keep no state; any thread may use them.

#include <QString>
#include <QVariant>

#include <climits>

namespace guiobj {

// The integer that stands for "no value" in device pages.
inline constexpr int kNullInt = INT_MIN;

class Convert {
public:
    virtual ~Convert() = default;
    virtual QVariant Format(const QVariant& value) const;
    virtual QVariant Scan(const QVariant& text) const;
    // The character to insert for a typed one, or 0 to refuse it.
    virtual int Filter(int chr) const;
};

// Reading numbers from the start of a text, as the C library's conversions do (leading blanks,
// a sign, digits), but never through the C locale.
bool ParseLeadingReal(const QString& text, double& value);
long long ParseLeadingInteger(const QString& text);
// Fixed-point text with at most `decimals` decimals, trailing zeros and a bare "-0" removed.
QString FormatTrimmedFixed(double value, int decimals);
// A value as an integer: real numbers are truncated, texts read as a leading integer.
long long ValueToInteger(const QVariant& value);

} // namespace guiobj

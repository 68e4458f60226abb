/*
 * Shows real numbers as text and reads typed text back, refusing what lies outside the limits. A
 * negative decimals selects plain number text without the suffix; otherwise the text is
 * fixed-point with the suffix appended. Scan reads only the leading number, so text that Format
 * made with a unit after it can be scanned again. The limits act in Scan alone: Format shows a
 * number beyond them as it is.
 */
#include "guiobj/ConvertDouble.h"

#include <charconv>
#include <cmath>

namespace guiobj {

namespace {

QString PlainNumber(double value)
{
    char buffer[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

} // namespace

QVariant ConvertDouble::Format(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    const double x = value.toDouble();
    if (!std::isfinite(x))
        return QString();
    if (decimals < 0)
        return PlainNumber(x);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer)) + suffix;
}

QVariant ConvertDouble::Scan(const QVariant& text) const
{
    QString body = text.toString().trimmed();
    if (body.isEmpty())
        return QVariant();
    // A decimal comma is accepted as a point, so "1,5" reads as 1.5.
    body.replace(QLatin1Char(','), QLatin1Char('.'));
    double x = 0;
    // A number outside the limits is refused, not moved to the nearest one: with 0 to 10, "12"
    // gives an invalid QVariant. The finite test catches the infinity ParseLeadingReal reports for
    // an overflow.
    if (!ParseLeadingReal(body, x) || !std::isfinite(x) || x < min || x > max)
        return QVariant();
    return x;
}

// Judges one character at a time, without regard to its place; whether the whole text is a number
// is decided in Scan.
int ConvertDouble::Filter(int chr) const
{
    const bool passes = (chr >= '0' && chr <= '9') || chr == '+' || chr == '-' || chr == '.' || chr == ','
                        || chr == 'e' || chr == 'E';
    return passes ? chr : 0;
}

ConvertDouble& ConvertDouble::MinMax(double newMin, double newMax)
{
    min = newMin;
    max = newMax;
    return *this;
}

ConvertDouble& ConvertDouble::SetPattern(int newDecimals, const QString& newSuffix)
{
    decimals = newDecimals;
    suffix = newSuffix;
    return *this;
}

QString ConvertDouble::Pattern() const
{
    if (decimals < 0)
        return {};
    // Two decimals give "%.2f". The suffix is joined after arg() has run, so a "%1" inside it
    // stays as written.
    return QStringLiteral("%.%1f").arg(decimals) + suffix;
}

} // namespace guiobj

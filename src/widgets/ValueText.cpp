/*
 * Formats the value in scientific form first and chooses the notation by the exponent read from
 * that text. The exponent thus already includes a carry from rounding to 15 digits.
 */
#include "widgets/ValueText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace widgets {

namespace {

std::string trimFraction(std::string text)
{
    // Without a point the zeros belong to the whole number: "100" must stay.
    const auto dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

QString FormatValueText(double value)
{
    if (!std::isfinite(value))
        return {};
    // Negative zero compares equal too and loses its sign.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[400];
    auto sci = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, sci.ptr);
    const auto e = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent >= -6 && exponent < 15) {
        // For 123.456 the exponent is 2, so 12 decimals make 15 digits, trimmed to "123.456".
        const int decimals = std::max(0, 14 - exponent);
        auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        return QString::fromStdString(trimFraction(std::string(buffer, fixed.ptr)));
    }
    std::string mantissa = trimFraction(scientific.substr(0, e));
    std::string exp = scientific.substr(e + 1);
    const std::string sign = exp[0] == '-' ? "-" : "";
    exp.erase(0, exp.find_first_not_of("+-"));
    // Leading zeros go but the last digit stays: "1e-07" becomes "1e-7".
    exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
    return QString::fromStdString(mantissa + 'e' + sign + exp);
}

} // namespace widgets

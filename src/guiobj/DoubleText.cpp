/*
 * Prints a double with a fixed count of 17 significant digits, in fixed or exponent form by
 * magnitude, then cuts the zeros that this count leaves at the end.
 */
#include "guiobj/DoubleText.h"

#include <charconv>
#include <cmath>

namespace guiobj {

namespace {
constexpr int kDigits = 17;
constexpr double kExponentAbove = 1e15;
constexpr double kExponentBelow = 1e-15;

void DropTrailingZeros(std::string& digits)
{
    // Without a point the zeros count: 100 must not become 1.
    if (digits.find('.') == std::string::npos)
        return;
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.')
        digits.pop_back();
}
} // namespace

std::string FormatDouble17(double value)
{
    if (!std::isfinite(value))
        return {};
    // Zero would otherwise take the exponent branch and give "0e0"; minus zero also ends here.
    if (value == 0)
        return "0";
    char buffer[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= kExponentAbove || magnitude <= kExponentBelow) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, kDigits - 1);
        std::string text(buffer, result.ptr);
        const size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        DropTrailingZeros(mantissa);
        const int exponent = std::stoi(text.substr(e + 1));
        return mantissa + "e" + std::to_string(exponent);
    }
    // 1234.5 has a floored log10 of 3, so 13 decimals follow the point, and 1234.5000000000000 is
    // cut to 1234.5.
    const int decimals = std::max(0, kDigits - 1 - static_cast<int>(std::floor(std::log10(magnitude))));
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    DropTrailingZeros(text);
    return text;
}

} // namespace guiobj

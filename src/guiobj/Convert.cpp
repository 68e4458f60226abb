/*
 * Reads numbers from the start of a text and writes them back as text, next to a base converter
 * that passes scanned text and typed characters through unchanged. Both parsers first let
 * NumberPrefix cut out a clean number and then hand it to std::from_chars, which accepts neither
 * leading blanks nor a plus sign. ValueToInteger picks its route by the type held in the QVariant
 * and sends texts through the integer parser.
 */
#include "guiobj/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace guiobj {

QVariant Convert::Format(const QVariant& value) const
{
    return value.toString();
}

QVariant Convert::Scan(const QVariant& text) const
{
    return text;
}

int Convert::Filter(int chr) const
{
    return chr;
}

namespace {

// The longest prefix after leading blanks that reads as a number: sign, digits, optional
// fraction and exponent (only when `real`).
std::string NumberPrefix(const QString& text, bool real)
{
    const std::string bytes = text.toStdString();
    size_t i = 0;
    // The cast matters where char is signed: bytes of a UTF-8 sequence would be negative there and
    // pass for blanks.
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= 0x20)
        ++i;
    std::string out;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        // Only a minus is copied, because std::from_chars rejects a leading plus: "+5" becomes
        // "5".
        if (bytes[i] == '-')
            out += '-';
        ++i;
    }
    // Moves i and out forward together and returns how many digits it took, so the caller can tell
    // ".5" from a lone ".".
    auto digits = [&] {
        size_t count = 0;
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') {
            out += bytes[i++];
            ++count;
        }
        return count;
    };
    size_t count = digits();
    if (real && i < bytes.size() && bytes[i] == '.') {
        out += bytes[i++];
        count += digits();
    }
    // A sign or point without a digit, as in "-" or "-.", is no number and gives an empty prefix.
    if (count == 0)
        return {};
    // The exponent is collected apart and joined only once a digit follows, so "2e" and "2e+" read
    // as 2, while "1.5e+3ms" yields "1.5e+3".
    if (real && i + 1 < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (bytes[j] == '+' || bytes[j] == '-')
            exponent += bytes[j++];
        if (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') {
            while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9')
                exponent += bytes[j++];
            out += exponent;
        }
    }
    return out;
}

} // namespace

bool ParseLeadingReal(const QString& text, double& value)
{
    const std::string number = NumberPrefix(text, true);
    if (number.empty())
        return false;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // std::from_chars leaves value untouched when out of range, so it is set here: "-1e999" gives
    // minus infinity and still counts as read. Callers that need a finite number must test for it.
    if (result.ec == std::errc::result_out_of_range)
        value = number[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
}

long long ParseLeadingInteger(const QString& text)
{
    const std::string number = NumberPrefix(text, false);
    // An empty prefix makes from_chars fail without writing, so a text with no leading number
    // gives this 0.
    long long value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Integers too large for the type saturate at the limit of their sign instead of falling back
    // to 0.
    if (result.ec == std::errc::result_out_of_range)
        return number[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return value;
}

QString FormatTrimmedFixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign and the point, that leaves
    // room for 89 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // Without this test the zeros of a whole number would go too, and "100" would end as "1". The
    // point also stops the loop: "2.50" becomes "2.5", and "3.00" becomes "3." and then "3".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // Small negative numbers can end here: -0.001 with two decimals is "-0.00", trimmed to "-0".
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

long long ValueToInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return 0;
        // Casting a double outside the target's range is undefined, so the value is first held
        // just inside the limits of long long. Truncation goes toward zero: -2.7 gives -2.
        return static_cast<long long>(std::clamp(std::trunc(d), -9.2e18, 9.2e18));
    }
    case QMetaType::QString:
        return ParseLeadingInteger(value.toString());
    default:
        return value.toLongLong();
    }
}

} // namespace guiobj

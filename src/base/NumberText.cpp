/*
 * Converts between numbers and text without regard to the locale. The scanners skip leading
 * blanks, read the longest number they find and report where it ended; on failure they return the
 * null value and an end of 0. The formatters write null or non-finite values as empty text.
 * FormatDouble takes its digits from to_chars and places the decimal point itself, using ScanInt
 * to read the exponent.
 */
#include "base/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace base {

namespace {

size_t skipBlanks(std::string_view text, size_t position)
{
    // Control characters count as blanks too; the cast keeps bytes from 0x80 up from doing so
    // where char is signed.
    while (position < text.size() && static_cast<unsigned char>(text[position]) <= 0x20)
        ++position;
    return position;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipDigits(std::string_view text, size_t position)
{
    while (position < text.size() && isDigit(text[position]))
        ++position;
    return position;
}

void setEnd(size_t* end, size_t value)
{
    if (end)
        *end = value;
}

// The decimal exponent of the first significant digit of a mantissa such as "0012.5" or
// "0,003", before the written exponent is applied.
int leadingMagnitude(std::string_view mantissa)
{
    int integerDigits = 0;
    bool seenSignificant = false;
    bool afterPoint = false;
    int zerosAfterPoint = 0;
    for (char c : mantissa) {
        if (c == '.' || c == ',') {
            afterPoint = true;
        } else if (!afterPoint) {
            // Leading zeros do not count: "0012.5" has two integer digits and gives 1.
            seenSignificant = seenSignificant || c != '0';
            integerDigits += seenSignificant ? 1 : 0;
        } else if (integerDigits == 0) {
            // In "0,003" two zeros precede the 3, which gives -3.
            if (c != '0')
                return -(zerosAfterPoint + 1);
            ++zerosAfterPoint;
        }
    }
    return integerDigits > 0 ? integerDigits - 1 : 0;
}

} // namespace

int ScanInt(std::string_view text, size_t* end)
{
    setEnd(end, 0);
    size_t position = skipBlanks(text, 0);
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        negative = text[position++] == '-';
    const size_t digitsEnd = skipDigits(text, position);
    if (digitsEnd == position)
        return kIntNull;
    int64_t value = 0;
    for (size_t i = position; i < digitsEnd; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps a long run of digits from overflowing the int64.
        if (value > int64_t(INT_MAX) + 1)
            return kIntNull;
    }
    value = negative ? -value : value;
    if (value < INT_MIN + 1 || value > INT_MAX)
        return kIntNull; // INT_MIN itself is the null
    setEnd(end, digitsEnd);
    return static_cast<int>(value);
}

double ScanDouble(std::string_view text, size_t* end)
{
    setEnd(end, 0);
    size_t position = skipBlanks(text, 0);
    const bool negative = position < text.size() && text[position] == '-';
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        ++position;
    const size_t mantissaBegin = position;
    size_t mantissaEnd = skipDigits(text, position);
    bool hasDigits = mantissaEnd > mantissaBegin;
    if (mantissaEnd < text.size() && (text[mantissaEnd] == '.' || text[mantissaEnd] == ',')) {
        const size_t fractionEnd = skipDigits(text, mantissaEnd + 1);
        // One digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
        hasDigits = hasDigits || fractionEnd > mantissaEnd + 1;
        mantissaEnd = fractionEnd;
    }
    if (!hasDigits)
        return kDoubleNull;

    size_t numberEnd = mantissaEnd;
    int exponent = 0;
    if (numberEnd < text.size() && (text[numberEnd] == 'e' || text[numberEnd] == 'E')) {
        size_t digitsBegin = numberEnd + 1;
        const bool negativeExponent = digitsBegin < text.size() && text[digitsBegin] == '-';
        if (digitsBegin < text.size() && (text[digitsBegin] == '-' || text[digitsBegin] == '+'))
            ++digitsBegin;
        const size_t digitsEnd = skipDigits(text, digitsBegin);
        // An 'e' without digits is not part of the number: "2em" gives 2 with the end at 1.
        if (digitsEnd > digitsBegin) {
            // Further digits are skipped once the exponent reaches 100000, so it cannot overflow,
            // yet numberEnd still passes them.
            for (size_t i = digitsBegin; i < digitsEnd && exponent < 100000; ++i)
                exponent = exponent * 10 + (text[i] - '0');
            exponent = negativeExponent ? -exponent : exponent;
            numberEnd = digitsEnd;
        }
    }

    // from_chars accepts neither a leading '+' nor a decimal comma, so the text is rebuilt:
    // "+1,5e+3" becomes "1.5e3".
    std::string plain(negative ? "-" : "");
    for (size_t i = mantissaBegin; i < mantissaEnd; ++i)
        plain += text[i] == ',' ? '.' : text[i];
    if (exponent != 0)
        plain += "e" + std::to_string(exponent);
    double value = 0;
    const auto [last, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                               std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // The error does not tell too large from too small, so the magnitude decides: "1e400"
        // gives 400 and the null, "0.001e-400" gives -403 and a signed zero.
        const int64_t magnitude = int64_t(leadingMagnitude(text.substr(mantissaBegin,
                                          mantissaEnd - mantissaBegin))) + exponent;
        if (magnitude >= 0)
            return kDoubleNull;
        value = negative ? -0.0 : 0.0;
    } else if (error != std::errc() || last != plain.data() + plain.size()) {
        return kDoubleNull;
    }
    setEnd(end, numberEnd);
    return value;
}

// With 15 digits binary rounding noise disappears: 0.1 + 0.2 prints as "0.3".
std::string FormatDouble(double value) { return FormatDouble(value, 15); }

std::string FormatDouble(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return {};
    // Also catches -0.0, which prints without its sign.
    if (value == 0)
        return "0";
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      std::clamp(significantDigits, 1, 17) - 1);
    const std::string_view text(buffer, result.ptr - buffer);
    const size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(0, e))
        if (isDigit(c))
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = ScanInt(text.substr(e + 1));

    std::string out(negative ? "-" : "");
    // Plain notation: digits "125" give "0.0125" for exponent -2, "12.5" for 1 and "12500" for 4.
    if (exponent >= -6 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(-exponent - 1, '0');
            out += digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            out += digits;
            out.append(exponent + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, exponent + 1);
            out += '.';
            out += digits.substr(exponent + 1);
        }
        return out;
    }
    // Outside that range the exponent is written without '+' or padding, as in "1.25e20" or
    // "1e-7".
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(exponent);
    return out;
}

std::string FormatInt(int value)
{
    // ScanInt turns the empty text back into the null.
    if (IsNull(value))
        return {};
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace base

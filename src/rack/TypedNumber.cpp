/*
 * Trims typed text, checks its form from left to right, then scans it and compares the value with
 * the range. The form check also serves alone for text still being typed, so it accepts beginnings
 * such as "-".
 */
#include "rack/TypedNumber.h"

#include "base/NumberText.h"

#include <cctype>

namespace rack {

namespace {

std::string_view Trimmed(std::string_view text)
{
    // The cast matters because isspace is undefined for negative char values.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The part of text from at that holds digits only; its end.
size_t Digits(std::string_view text, size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

size_t Sign(std::string_view text, size_t at)
{
    return at < text.size() && (text[at] == '-' || text[at] == '+') ? at + 1 : at;
}

} // namespace

bool MayBecomeNumber(std::string_view text, bool whole)
{
    text = Trimmed(text);
    // Digits and Sign return their start when nothing matches, so any part may be absent: "-,5e"
    // passes through 1, 2, 3 and 4, its full length.
    size_t at = Digits(text, Sign(text, 0));
    if (at == text.size() || whole)
        return at == text.size();
    if (text[at] == '.' || text[at] == ',')
        at = Digits(text, at + 1);
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
        at = Digits(text, Sign(text, at + 1));
    return at == text.size();
}

TypedNumber JudgeTyped(std::string_view text, double low, double high, bool whole)
{
    text = Trimmed(text);
    if (text.empty() || !MayBecomeNumber(text, whole))
        return {};
    size_t end = 0;
    const double value = base::ScanDouble(text, &end);
    // Refused before the range is looked at, so a scan that stops early gives NoNumber.
    if (base::IsNull(value) || end != text.size())
        return {};
    const bool within = value >= low && value <= high;
    // With a range of 0 to 10, a typed 12 comes back as OutOfRange with value 12.
    return {within ? TypedNumber::Verdict::Taken : TypedNumber::Verdict::OutOfRange, value};
}

} // namespace rack

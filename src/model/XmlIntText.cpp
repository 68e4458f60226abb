/*
 * Reads an integer with base::ScanInt first and falls back to its own unsigned scan when that
 * gives null.
 */
#include "model/XmlIntText.h"

#include "base/NumberText.h"

#include <cstdint>

namespace model {

int ScanXmlInt(std::string_view text)
{
    const int value = base::ScanInt(text);
    if (!base::IsNull(value))
        return value;
    std::size_t position = 0;
    while (position < text.size() && static_cast<unsigned char>(text[position]) <= 0x20)
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '-' || text[position] == '+'))
        negative = text[position++] == '-';
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position, ++digits) {
        // Checking after each digit keeps the 64-bit magnitude far from overflow, however long the
        // text.
        magnitude = magnitude * 10 + static_cast<unsigned>(text[position] - '0');
        if (magnitude > UINT32_MAX)
            return base::kIntNull;
    }
    if (digits == 0)
        return base::kIntNull;
    // Negation wraps too: "-4294967295" becomes 1. Characters after the digits are ignored in this
    // scan.
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    return static_cast<int>(bits);
}

} // namespace model

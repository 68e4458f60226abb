#include "rack/LayoutBudget.h"

#include <cmath>

namespace rack {

namespace {
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::string BoundedText(std::string_view text)
{
    if (text.size() <= kMaxElementTextBytes)
        return std::string(text);
    std::size_t end = kMaxElementTextBytes;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return std::string(text.substr(0, end));
}

std::string MegabytesText(std::uint64_t bytes, Rounding rounding)
{
    const double exact = static_cast<double>(bytes) / kBytesPerMegabyte * 10.0;
    const auto tenths = static_cast<std::uint64_t>(rounding == Rounding::Up ? std::ceil(exact) : std::floor(exact));
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}

} // namespace rack

#include "rack/LayoutBudget.h"

#include "base/Utf8Text.h"

#include <cmath>

namespace rack {

namespace {
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
} // namespace

std::string BoundedText(std::string_view text)
{
    if (text.size() <= kMaxElementTextBytes)
        return std::string(text);
    return std::string(text.substr(0, base::LastCharacterBoundary(text, kMaxElementTextBytes)));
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

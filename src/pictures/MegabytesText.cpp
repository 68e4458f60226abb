/*
 * Counts a size in whole tenths of a megabyte, rounded as asked, and writes them by integer
 * division, dropping a zero decimal.
 */
#include "pictures/MegabytesText.h"

#include <cmath>

namespace pictures {

namespace {
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
} // namespace

std::string MegabytesText(std::uint64_t bytes, Rounding rounding)
{
    const double exact = static_cast<double>(bytes) / kBytesPerMegabyte * 10.0;
    // One byte is 0.0000095 tenths: "0.1" up, "0" down.
    const auto tenths = static_cast<std::uint64_t>(rounding == Rounding::Up ? std::ceil(exact) : std::floor(exact));
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}

} // namespace pictures

/*
 * Converts between attribute texts and raw element values, with one specialization per element
 * type. Reading goes through the base number scanners, and the fixed-point types share ScaledInt,
 * which applies the type's scale; writing picks the formatter that matches the type.
 * SplitValueList cuts a list entry into the pairs whose parts can then be read this way.
 */
#include "guiobj/StrTo.h"

#include "base/NumberText.h"
#include "model/ObjectXml.h"

#include <climits>
#include <cmath>
#include <limits>

namespace guiobj {

namespace {
int ScaledInt(std::string_view text, int scale)
{
    const double value = base::ScanDouble(text);
    // The null mark of the scanner is caught before scaling, so that a text without a number gives
    // INT_MIN and not a scaled mark.
    if (base::IsNull(value))
        return INT_MIN;
    return model::ScaleToInt(value, scale);
}
} // namespace

template <>
bool StrTo<char>(std::string_view text, char& out)
{
    // Keeps the low byte: "300" gives 44. A text without digits scans as -2147483648, whose low
    // byte is 0.
    out = static_cast<char>(static_cast<unsigned>(base::ScanInt(text)) & 0xFF);
    return true;
}

template <>
bool StrTo<int>(std::string_view text, int& out)
{
    out = base::ScanInt(text);
    return true;
}

template <>
bool StrTo<float>(std::string_view text, float& out)
{
    const double value = base::ScanDouble(text);
    out = base::IsNull(value) ? -std::numeric_limits<float>::infinity() : static_cast<float>(value);
    return true;
}

// These types differ in their scale alone; their raw type is int, hence the int reference.
#define SV_SCALED_STRTO(T)                                                  \
    template <>                                                             \
    bool StrTo<T>(std::string_view text, int& out)                          \
    {                                                                       \
        out = ScaledInt(text, ValueTraits<T>::kScale);                      \
        return true;                                                        \
    }
SV_SCALED_STRTO(spec_dataobj::gain)
SV_SCALED_STRTO(spec_dataobj::quali)
SV_SCALED_STRTO(spec_dataobj::temp)
SV_SCALED_STRTO(spec_dataobj::voltage)
#undef SV_SCALED_STRTO

std::vector<std::pair<std::string_view, std::string_view>> SplitValueList(std::string_view entry)
{
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    std::size_t position = 0;
    for (;;) {
        const std::size_t valueEnd = entry.find('/', position);
        if (valueEnd == std::string_view::npos)
            break;
        const std::size_t textEnd = entry.find('/', valueEnd + 1);
        if (textEnd == std::string_view::npos)
            break;
        // For "0/Off/1/On/" the slashes at 1 and 5 give ("0", "Off"), and the search goes on at 6
        // for ("1", "On"). The views point into the caller's text, which must outlive the result.
        pairs.emplace_back(entry.substr(position, valueEnd - position),
                           entry.substr(valueEnd + 1, textEnd - valueEnd - 1));
        position = textEnd + 1;
    }
    return pairs;
}

template <>
std::string ValueToText<char>(char raw) { return base::FormatInt(raw); }
template <>
std::string ValueToText<int>(int raw) { return base::FormatInt(raw); }
template <>
std::string ValueToText<float>(float raw) { return base::FormatDouble(raw); }
template <>
std::string ValueToText<spec_dataobj::gain>(int raw) { return model::GainToString(raw); }
// Temperatures share the gain formatter and so show one decimal.
template <>
std::string ValueToText<spec_dataobj::temp>(int raw) { return model::GainToString(raw); }
template <>
std::string ValueToText<spec_dataobj::quali>(int raw) { return model::QualiToString(raw); }
template <>
std::string ValueToText<spec_dataobj::voltage>(int raw) { return model::VoltageToString(raw); }

} // namespace guiobj

/*
 * Reads counts, ratios and heights from description texts and works out value steps, bounding each
 * result before it is returned. The readers share one pattern: scan the number, sort out the null
 * integer, then clamp. StepResult picks its arithmetic by raw type and scale, and passes the
 * outcome through KeepInType, which does the final conversion.
 */
#include "guiobj/KindAttributes.h"

#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace guiobj {

int SumOfCounts(const CInit& descriptor, std::string_view key, int limit)
{
    int total = 0;
    for (const auto& [name, text] : descriptor.params) {
        if (name != key)
            continue;
        const int n = base::ScanInt(text);
        // Adding at most the remaining room keeps the sum from overflowing: with limit 100 and
        // total 90, an entry of 50 adds 10, and later entries add 0.
        if (!base::IsNull(n) && n > 0)
            total += std::min(n, limit - total);
    }
    return total;
}

std::vector<int> ReadRatios(const std::string& text)
{
    std::vector<int> ratios;
    std::istringstream items(text);
    std::string item;
    while (items >> item && ratios.size() < static_cast<std::size_t>(kMaxArrayColumns)) {
        const int n = base::ScanInt(item);
        ratios.push_back(base::IsNull(n) ? 0 : std::clamp(n, 0, kMaxColumnRatio));
    }
    return ratios;
}

std::optional<int> ReadRowHeight(const std::string& text)
{
    const int height = base::ScanInt(text);
    if (base::IsNull(height) || height <= 0)
        return std::nullopt;
    return std::min(height, kMaxRowHeight);
}

int TabBarThickness(int n)
{
    // The clamp comes before the addition so that a huge n cannot overflow: 0 gives 1 + 2 = 3, 10
    // gives 12 and 1000 gives 498 + 2 = 500.
    return std::clamp(n, kMinTabThickness - 2, kMaxTabThickness - 2) + 2;
}

namespace {

// A stepped value in double precision as the raw type: truncated toward zero and held at the
// type's ends; an infinite result or no number keeps the value.
template <typename Raw>
Raw KeepInType(double result, Raw value)
{
    // This test must precede the clamp and the cast, because a NaN passes through std::clamp and
    // has no defined integer conversion.
    if (!std::isfinite(result))
        return value;
    if constexpr (std::is_same_v<Raw, float>) {
        constexpr double high = std::numeric_limits<float>::max();
        return static_cast<float>(std::clamp(result, -high, high));
    } else {
        constexpr double low = std::numeric_limits<Raw>::min();
        constexpr double high = std::numeric_limits<Raw>::max();
        return static_cast<Raw>(std::clamp(std::trunc(result), low, high));
    }
}

} // namespace

// The template is defined in this source file, so another element type needs its own instantiation
// line at the end.
template <typename T>
RawOf<T> StepResult(RawOf<T> value, float step, bool isFactor, bool up)
{
    using Raw = RawOf<T>;
    if constexpr (std::is_same_v<Raw, float>) {
        const float result = isFactor ? (up ? value * step : value / step) : (up ? value + step : value - step);
        return KeepInType<Raw>(result, value);
    } else if constexpr (ValueTraits<T>::kScale == 1) {
        // Single precision as the widget shows it.
        const float v = static_cast<float>(value);
        const float result = isFactor ? (up ? v * step : v / step) : (up ? v + step : v - step);
        return KeepInType<Raw>(result, value);
    } else {
        const float v = static_cast<float>(value);
        // A factor acts alike on raw and shown numbers, so the scale plays no part here.
        if (isFactor)
            return KeepInType<Raw>(up ? v * step : v / step, value);
        // The step counts in shown units: its raw size is cut toward zero first.
        const double rawStep = std::trunc(static_cast<double>(step * static_cast<float>(ValueTraits<T>::kScale)));
        // The sum is formed in double, so a value near the end of int is clamped by KeepInType
        // instead of overflowing. At a scale of 10, a step of 0.25 is 2.5 raw units, cut to 2.
        return KeepInType<Raw>(up ? value + rawStep : value - rawStep, value);
    }
}

template char StepResult<char>(char, float, bool, bool);
template int StepResult<int>(int, float, bool, bool);
template float StepResult<float>(float, float, bool, bool);
template int StepResult<spec_dataobj::gain>(int, float, bool, bool);
template int StepResult<spec_dataobj::quali>(int, float, bool, bool);
template int StepResult<spec_dataobj::temp>(int, float, bool, bool);
template int StepResult<spec_dataobj::voltage>(int, float, bool, bool);

} // namespace guiobj

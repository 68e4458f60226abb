#pragma once

// The numbers the kinds' attribute readers take from a GUI description file, read and bounded
// without any widget: repeatable row and column counts, column ratios, row heights, the tab
// bar's thickness, and the arithmetic of a step. A description file is outside data: every
// number here ends inside a range a widget can take, whatever the text says.
// Pure functions; any thread.

#include "guiobj/CInit.h"
#include "guiobj/ElementType.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guiobj {

// Far above any device page's table, far below what a table widget can hold.
inline constexpr int kMaxArrayRows = 10000;
inline constexpr int kMaxArrayColumns = 256;
inline constexpr int kMaxColumnRatio = 10000;
inline constexpr int kMaxRowHeight = 1000;
inline constexpr int kMinTabThickness = 3;
inline constexpr int kMaxTabThickness = 500;

// The sum of every entry of a repeatable count ("Rows", "Cols"), positive numbers only, at most
// limit.
int SumOfCounts(const CInit& descriptor, std::string_view key, int limit);

// "1 3 2": the numbers as the C library reads decimals, 0 for an item without one, each within
// 0..kMaxColumnRatio.
std::vector<int> ReadRatios(const std::string& text);

// A row height text: a positive number, at most kMaxRowHeight; nothing for another text.
std::optional<int> ReadRowHeight(const std::string& text);

// The tab bar's thickness for the "Thickness" number n: n + 2 pixels, at least
// kMinTabThickness, at most kMaxTabThickness (the null integer gives the least).
int TabBarThickness(int n);

// One step of a value: the step added or subtracted, or with isFactor multiplied or divided.
// A result that is infinite or no number (a step of 0 as a divisor, a step text without digits)
// leaves the value unchanged; one beyond the raw type is held at its end.
template <typename T>
RawOf<T> StepResult(RawOf<T> value, float step, bool isFactor, bool up);

} // namespace guiobj

#pragma once

// Attribute texts of GUI description files read as values of an element type. Limits and list
// values of fixed-point objects are written in shown units (dB, volts) and stored raw, so the
// fixed-point readings scale and truncate toward zero; a product within rounding error of a whole
// raw unit is that unit ("2.3" V is 230, not 229).

#include "guiobj/ElementType.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guiobj {

// Always true. Integer texts without digits, or beyond 32 bits, give -2147483648; a float text
// without a number gives minus infinity; a scaled value beyond 32 bits gives -2147483648.
template <typename T>
bool StrTo(std::string_view text, RawOf<T>& out);

// The value/text pairs of one AddVal entry ("0/Off/1/On/"): a pair without its closing "/"
// and a text without any "/" give nothing.
std::vector<std::pair<std::string_view, std::string_view>> SplitValueList(std::string_view entry);

// The shown text of a raw value of type T: "%.1f", "%.3f", "%.2f" of the fixed-point types,
// plain numbers otherwise.
template <typename T>
std::string ValueToText(RawOf<T> raw);

} // namespace guiobj

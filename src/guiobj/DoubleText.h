#pragma once

// The text of a double with up to 17 significant digits, trailing zeros and a trailing point
// dropped; exponent form ("1e15", "1.25e-16") only for magnitudes of 1e15 and above or 1e-15
// and below. 0 is "0"; NaN and infinities give "".

#include <string>

namespace guiobj {

std::string FormatDouble17(double value);

} // namespace guiobj

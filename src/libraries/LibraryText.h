#pragma once

// Message texts of the library logic that carry a number in place of "%d".

#include <string>

namespace libraries {

// The text with its one "%d" replaced by the number.
std::string WithNumber(const std::string& format, int number);

} // namespace libraries

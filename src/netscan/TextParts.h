#pragma once

#include <string>
#include <vector>

namespace netscan {

// The pieces of text between separators, empty pieces kept ("a..b" gives "a", "", "b").
std::vector<std::string> SplitAt(const std::string& text, char separator);

} // namespace netscan

#pragma once

// Integers as the description files hold them: base::ScanInt, except that magnitudes up to
// 4294967295 are taken and wrap to 32 bits, since list types are written unsigned
// ("4294967295" reads back as -1). Beyond that, or without digits: the integer null.

#include <string_view>

namespace model {

int ScanXmlInt(std::string_view text);

} // namespace model

#pragma once

// A size for the user in megabytes of 1,048,576 bytes (as the file managers count them), with one
// decimal where it has one: "16", "3.2", "0.1". A size is rounded up, so that one above a bound
// never reads as the bound; the room left is rounded down.

#include <cstdint>
#include <string>

namespace pictures {

enum class Rounding { Up, Down };
std::string MegabytesText(std::uint64_t bytes, Rounding rounding = Rounding::Up);

} // namespace pictures

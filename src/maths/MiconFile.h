#pragma once

// The .micon text: the words of a bitmap word list as "0x%08X", separated by ", ", with
// nothing before the first word and nothing after the last.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace maths {

std::string FormatMicon(const std::vector<std::uint32_t>& words);

struct MiconParseResult {
    std::vector<std::uint32_t> words;
    std::string error; // empty when every piece read as a hexadecimal number

    bool ok() const { return error.empty(); }
};

// Splits at commas and reads each piece as a hexadecimal number (leading blanks and a 0x prefix
// allowed, reading stops at the first other character). A piece without digits, or a number
// above 32 bits, fails the whole text.
MiconParseResult ParseMicon(std::string_view text);

} // namespace maths

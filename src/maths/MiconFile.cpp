/*
 * Converts a word list to comma-separated hexadecimal text and back. Reading is all or nothing:
 * the first bad piece clears the words gathered so far and sets the error.
 */
#include "maths/MiconFile.h"

#include "base/NumberText.h"

#include <cstdio>

namespace maths {

std::string FormatMicon(const std::vector<std::uint32_t>& words)
{
    std::string text;
    // Ten characters for a word and two for its separator.
    text.reserve(words.size() * 12);
    char buffer[16];
    for (size_t i = 0; i < words.size(); ++i) {
        if (i != 0)
            text += ", ";
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(words[i]));
        text += buffer;
    }
    return text;
}

namespace {

bool ParsePiece(std::string_view piece, std::uint32_t& word)
{
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] >= '\t' && piece[i] <= '\r')))
        ++i;
    // The prefix counts only with a hex digit behind it; a bare "0x" reads as the digit 0 and
    // stops at the x.
    const bool prefixed = i + 2 < piece.size() && piece[i] == '0' && (piece[i + 1] == 'x' || piece[i + 1] == 'X')
                          && base::HexDigitValue(piece[i + 2]) >= 0;
    if (prefixed)
        i += 2;
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; i < piece.size() && base::HexDigitValue(piece[i]) >= 0; ++i, ++digits) {
        value = value * 16 + static_cast<std::uint64_t>(base::HexDigitValue(piece[i]));
        // Checked after each digit, so the 64-bit value cannot overflow however long the piece is.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    word = static_cast<std::uint32_t>(value);
    return digits > 0;
}

} // namespace

MiconParseResult ParseMicon(std::string_view text)
{
    MiconParseResult result;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view piece = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        std::uint32_t word = 0;
        // Empty text and a trailing comma both produce an empty piece and fail here.
        if (!ParsePiece(piece, word)) {
            result.error = "piece " + std::to_string(result.words.size()) + " is not a hexadecimal number";
            result.words.clear();
            return result;
        }
        result.words.push_back(word);
        if (comma == std::string_view::npos)
            return result;
        start = comma + 1;
    }
}

} // namespace maths

/*
 * Reads a colour by trying three forms in turn: at least three non-empty comma pieces as decimal
 * components, then a name from the table, then hexadecimal. The helpers keep no state. The name
 * and hexadecimal readers answer nothing when the text isn't theirs, which passes control to the
 * next form or back to the caller.
 */
#include "guiobj/ColorText.h"

#include "base/NumberText.h"

#include <cctype>
#include <string>
#include <vector>

namespace guiobj {

namespace {

struct NamedColor {
    const char* name;
    Rgb rgb;
};

// Names must be lower case here, because FromName lowers the text before an exact comparison.
constexpr NamedColor kNamedColors[] = {
    {"red", {128, 0, 0}},        {"blue", {0, 0, 128}},       {"green", {0, 128, 0}},
    {"white", {255, 255, 255}},  {"black", {0, 0, 0}},        {"gray", {128, 128, 128}},
    {"ltgray", {192, 192, 192}}, {"brown", {128, 128, 0}},    {"magenta", {128, 0, 255}},
    {"cyan", {0, 128, 128}},     {"yellow", {255, 255, 0}},   {"ltred", {255, 0, 0}},
    {"ltgreen", {0, 255, 0}},    {"ltyellow", {255, 255, 192}}, {"ltblue", {0, 0, 255}},
    {"ltmagenta", {255, 0, 255}}, {"ltyan", {0, 255, 255}},
};

// The C library's decimal reading: leading blanks, a sign, digits; no digits give 0.
int LeadingDecimal(std::string_view piece)
{
    std::size_t i = 0;
    // The cast is needed because isspace is undefined for negative char values other than EOF.
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    // Unsigned, so a number with too many digits wraps, where signed overflow would be undefined.
    unsigned value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
        value = value * 10 + unsigned(piece[i] - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

// Keeps the low eight bits and doesn't clamp: 300 gives 44 and -1 gives 255.
uint8_t LowByte(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFF); }

// The pieces are views into text and last no longer than its characters. Empty ones are dropped,
// so "1,,2,3" still counts as three.
std::vector<std::string_view> NonEmptyPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

std::optional<Rgb> FromName(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColor& named : kNamedColors)
        if (lower == named.name)
            return named.rgb;
    return std::nullopt;
}

std::optional<Rgb> FromHex(std::string_view text)
{
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const int digit = base::HexDigitValue(text[i]);
        if (digit < 0)
            break;
        // Digits shift in from the right, so the last six decide: 0x11223344 gives 0x22, 0x33,
        // 0x44, and the short 0xFF gives 0, 0, 255.
        value = (value << 4) | unsigned(digit);
    }
    return Rgb{LowByte(int(value >> 16)), LowByte(int(value >> 8)), LowByte(int(value))};
}

} // namespace

std::optional<Rgb> ParseColorText(std::string_view text)
{
    const std::vector<std::string_view> pieces = NonEmptyPieces(text);
    // Pieces after the third are ignored; with fewer, the whole text goes on to the name and
    // hexadecimal readers.
    if (pieces.size() >= 3)
        return Rgb{LowByte(LeadingDecimal(pieces[0])), LowByte(LeadingDecimal(pieces[1])),
                   LowByte(LeadingDecimal(pieces[2]))};
    if (auto named = FromName(text))
        return named;
    return FromHex(text);
}

} // namespace guiobj

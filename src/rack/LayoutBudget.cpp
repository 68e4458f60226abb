#include "rack/LayoutBudget.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cmath>
#include <memory>

namespace rack {

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
// Whether a cut falls between two characters as a reader sees them depends on the characters
// just after it: this much of the text beyond the cut is looked at.
constexpr std::size_t kCharacterLookahead = 64;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The last place at or before end where a UTF-8 sequence starts.
std::size_t SequenceStart(std::string_view text, std::size_t end)
{
    while (end > 0 && end < text.size() && IsContinuationByte(text[end]))
        --end;
    return end;
}

// The last place at or before end that lies between two characters as a reader sees them (a
// letter with its accents, a flag, an emoji with its modifiers are one); the start of the UTF-8
// sequence there when the text cannot be looked at so.
std::size_t CharacterStart(std::string_view text, std::size_t end)
{
    const std::string_view looked = text.substr(0, std::min(text.size(), end + kCharacterLookahead));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, decltype(&utext_close)> utf8(
        utext_openUTF8(nullptr, looked.data(), static_cast<int64_t>(looked.size()), &status), &utext_close);
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(
        ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
    if (U_SUCCESS(status))
        ubrk_setUText(characters.get(), utf8.get(), &status);
    if (U_FAILURE(status))
        return SequenceStart(text, end);
    // The iterator takes a place inside a UTF-8 sequence for the sequence's start.
    const std::size_t start = SequenceStart(text, end);
    const auto at = static_cast<int32_t>(start);
    if (ubrk_isBoundary(characters.get(), at))
        return start;
    const int32_t before = ubrk_preceding(characters.get(), at);
    return before == UBRK_DONE ? 0 : static_cast<std::size_t>(before);
}

} // namespace

std::string BoundedText(std::string_view text)
{
    if (text.size() <= kMaxElementTextBytes)
        return std::string(text);
    return std::string(text.substr(0, CharacterStart(text, kMaxElementTextBytes)));
}

std::string MegabytesText(std::uint64_t bytes, Rounding rounding)
{
    const double exact = static_cast<double>(bytes) / kBytesPerMegabyte * 10.0;
    const auto tenths = static_cast<std::uint64_t>(rounding == Rounding::Up ? std::ceil(exact) : std::floor(exact));
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}

} // namespace rack

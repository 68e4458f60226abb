/*
 * Finds the last place at or before an offset where text can be cut without splitting what the
 * user sees as one character. LastCharacterBoundary first moves back to the start of the UTF-8
 * sequence, then steps back character by character for as long as JoinsAt says that the neighbours
 * belong together. JoinsAt decides from the Joining class of the code points on either side, and
 * looks further back only for regional indicators. Malformed bytes are decoded as one-byte
 * characters, so each step back moves by at least one byte.
 */
#include "base/Utf8Text.h"

#include "base/CombiningMarks.h"

#include <algorithm>

namespace base {

namespace {

// A byte that starts no valid sequence reads as the replacement character: a letter of its own.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::size_t kLongestSequence = 4;

struct Character {
    char32_t code;
    std::size_t bytes;
};

// What a character is to its neighbours.
enum class Joining { None, Extends, Joiner, RegionalIndicator, LeadingJamo, VowelJamo, TrailingJamo, LvSyllable, LvtSyllable };

// Both ends of a range belong to it, so a range may begin right after the previous one ends but
// may not share a code with it.
constexpr bool IsSortedAndDisjoint(const decltype(kCombiningMarks)& ranges)
{
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first))
            return false;
    return true;
}
static_assert(IsSortedAndDisjoint(kCombiningMarks), "the search needs sorted ranges");

bool IsCombiningMark(char32_t code)
{
    // Finds the first range that ends at or after code; code is a mark only if that range has also
    // begun by then.
    const auto range = std::lower_bound(kCombiningMarks.begin(), kCombiningMarks.end(), code,
                                        [](const CodePointRange& r, char32_t c) { return r.last < c; });
    return range != kCombiningMarks.end() && range->first <= code;
}

bool IsIn(char32_t code, char32_t first, char32_t last) { return code >= first && code <= last; }

// Besides the combining marks these are the two blocks of variation selectors, the emoji skin
// tones and the tag characters.
bool Extends(char32_t code)
{
    return IsCombiningMark(code) || IsIn(code, 0xFE00, 0xFE0F) || IsIn(code, 0xE0100, 0xE01EF) ||
           IsIn(code, 0x1F3FB, 0x1F3FF) || IsIn(code, 0xE0020, 0xE007F);
}

Joining HangulJoining(char32_t code)
{
    if (IsIn(code, 0x1100, 0x115F) || IsIn(code, 0xA960, 0xA97C))
        return Joining::LeadingJamo;
    if (IsIn(code, 0x1160, 0x11A7) || IsIn(code, 0xD7B0, 0xD7C6))
        return Joining::VowelJamo;
    if (IsIn(code, 0x11A8, 0x11FF) || IsIn(code, 0xD7CB, 0xD7FB))
        return Joining::TrailingJamo;
    constexpr char32_t kFirstSyllable = 0xAC00;
    constexpr char32_t kTrailingJamoCount = 28;
    // Syllables come in groups of 28 that begin with the one without a trailing consonant: 0xAC00
    // and 0xAC1C are LvSyllable, 0xAC01 to 0xAC1B are LvtSyllable.
    if (IsIn(code, kFirstSyllable, 0xD7A3))
        return (code - kFirstSyllable) % kTrailingJamoCount == 0 ? Joining::LvSyllable : Joining::LvtSyllable;
    return Joining::None;
}

Joining JoiningOf(char32_t code)
{
    // Tested before Extends, because a joiner also binds the character after it, whereas an
    // extending character binds only to the one before.
    if (code == kZeroWidthJoiner)
        return Joining::Joiner;
    if (Extends(code))
        return Joining::Extends;
    if (IsIn(code, 0x1F1E6, 0x1F1FF))
        return Joining::RegionalIndicator;
    return HangulJoining(code);
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The character that starts at `at` (< text.size()).
Character CharacterAt(std::string_view text, std::size_t at)
{
    const Character invalid{kReplacement, 1};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t bytes = 0;
    char32_t code = 0;
    char32_t least = 0; // a smaller code written in this many bytes is overlong
    if ((lead & 0xE0) == 0xC0) {
        bytes = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        bytes = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        bytes = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return invalid;
    }
    // Cannot wrap, as at is below text.size(); it keeps the loop from reading past the end.
    if (text.size() - at < bytes)
        return invalid;
    for (std::size_t i = 1; i < bytes; ++i) {
        if (!IsContinuation(text[at + i]))
            return invalid;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    // Rejects overlong forms (C0 80 would give 0, below 0x80), codes past the end of Unicode, and
    // surrogates.
    if (code < least || code > 0x10FFFF || IsIn(code, 0xD800, 0xDFFF))
        return invalid;
    return {code, bytes};
}

// The start of the character that holds the byte at `at` (< text.size()).
std::size_t CharacterStart(std::string_view text, std::size_t at)
{
    // A sequence has at most four bytes, so its first byte is at most three before at.
    const std::size_t earliest = at >= kLongestSequence - 1 ? at - (kLongestSequence - 1) : 0;
    std::size_t start = at;
    while (start > earliest && IsContinuation(text[start]))
        --start;
    // The sequence found may end before at. In C3 A9 80 with at = 2 the walk reaches C3, whose two
    // bytes do not cover the 80, so that byte is a character of its own.
    return start + CharacterAt(text, start).bytes > at ? start : at;
}

// The character that ends at `end` (a character start, > 0).
Character CharacterBefore(std::string_view text, std::size_t end)
{
    const std::size_t start = CharacterStart(text, end - 1);
    const Character before = CharacterAt(text, start);
    return start + before.bytes == end ? before : Character{kReplacement, 1};
}

// How many regional indicators stand right before `end`.
std::size_t RegionalIndicatorsBefore(std::string_view text, std::size_t end)
{
    std::size_t count = 0;
    while (end > 0) {
        const Character before = CharacterBefore(text, end);
        if (JoiningOf(before.code) != Joining::RegionalIndicator)
            break;
        ++count;
        end -= before.bytes;
    }
    return count;
}

// Joins run in the order leading, vowel, trailing: a syllable without a trailing consonant can
// still take one, while one that has it accepts only more trailing jamo.
bool HangulJoins(Joining before, Joining after)
{
    switch (before) {
    case Joining::LeadingJamo:
        return after == Joining::LeadingJamo || after == Joining::VowelJamo || after == Joining::LvSyllable ||
               after == Joining::LvtSyllable;
    case Joining::VowelJamo:
    case Joining::LvSyllable:
        return after == Joining::VowelJamo || after == Joining::TrailingJamo;
    case Joining::TrailingJamo:
    case Joining::LvtSyllable:
        return after == Joining::TrailingJamo;
    default:
        return false;
    }
}

// Whether the characters either side of `place` (a character start inside the text) are one
// character to the user; `before` is the one that ends there.
bool JoinsAt(std::string_view text, std::size_t place, Character before)
{
    const char32_t next = CharacterAt(text, place).code;
    // A line end of a carriage return and a line feed is one.
    if (before.code == U'\r' && next == U'\n')
        return true;
    const Joining left = JoiningOf(before.code);
    const Joining right = JoiningOf(next);
    if (right == Joining::Extends || right == Joining::Joiner || left == Joining::Joiner)
        return true;
    // Flags pair up from the start of the run. Among four indicators the second has one before it
    // (odd) and joins, the third has two (even) and starts a new flag, and the fourth has three
    // and joins.
    if (left == Joining::RegionalIndicator && right == Joining::RegionalIndicator)
        return RegionalIndicatorsBefore(text, place) % 2 == 1;
    return HangulJoins(left, right);
}

} // namespace

std::size_t LastCharacterBoundary(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    // For "e" followed by the accent CC 81 and at = 2, this gives 1; the accent joins the "e", so
    // the loop goes on to 0.
    std::size_t place = CharacterStart(text, at);
    while (place > 0) {
        const Character before = CharacterBefore(text, place);
        if (!JoinsAt(text, place, before))
            break;
        place -= before.bytes;
    }
    return place;
}

} // namespace base

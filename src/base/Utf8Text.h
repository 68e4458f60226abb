#pragma once

// UTF-8 text as the user sees it: where a text may be cut without tearing a character apart.

#include <cstddef>
#include <string_view>

namespace base {

// The last place at or before `at` (at most text.size()) that lies between two characters as the
// user sees them: never inside a UTF-8 sequence, never before a combining mark, a zero-width
// joiner, a variation selector, an emoji modifier or a tag character, never right after a
// zero-width joiner, never between the two regional indicators of a flag, never between Hangul
// jamo that join into one syllable, never between the carriage return and line feed of a line
// end. A byte that starts no valid UTF-8 sequence is a character of its own (an accent after it
// stays with it). 0 when the first character reaches past `at`.
std::size_t LastCharacterBoundary(std::string_view text, std::size_t at);

} // namespace base

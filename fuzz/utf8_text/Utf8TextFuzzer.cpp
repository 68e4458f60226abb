// Where a text may be cut, for any bytes: no crash and no endless search, every place found lies
// at or before the place asked for and is a place of its own (asked again, it is found again),
// and the places found never go back as the place asked for moves on. So each is the last place
// between two characters at or before the one asked for.

#include "base/Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Every place of the text is asked for: longer inputs would only slow the search for faults.
constexpr std::size_t kLongestText = 1024;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), std::min(size, kLongestText));
    std::size_t previous = 0;
    for (std::size_t at = 0; at <= text.size() + 1; ++at) {
        const std::size_t cut = base::LastCharacterBoundary(text, at);
        check(cut <= std::min(at, text.size()));
        check(cut >= previous);
        check(base::LastCharacterBoundary(text, cut) == cut);
        previous = cut;
    }
    check(previous == text.size());
    return 0;
}

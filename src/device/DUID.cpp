/*
 * Converts group identities to text, to device words and back, and hashes them for use as map
 * keys.
 */
#include "device/DUID.h"

#include <charconv>
#include <functional>

namespace device {

std::string DUID::ToString() const
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += '.';
        char buffer[16];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, w[i], 16);
        // to_chars writes lower-case digits without leading zeros; only the letters need raising.
        for (char* c = buffer; c != end; ++c)
            text += (*c >= 'a' && *c <= 'f') ? char(*c - 'a' + 'A') : *c;
    }
    return text;
}

std::vector<int> DUID::ToInts() const
{
    return {int(w[0]), int(w[1]), int(w[2]), int(w[3])};
}

bool DUID::FromDeviceWords(const std::vector<int>& words, DUID& out)
{
    // On refusal out keeps its old value.
    if (words.size() != 4 || words[0] == 0 || words[0] == -1)
        return false;
    out = DUID(uint32_t(words[0]), uint32_t(words[1]), uint32_t(words[2]), uint32_t(words[3]));
    return true;
}

std::size_t DUIDHash::operator()(const DUID& id) const
{
    // Equal DUIDs give equal text and so equal hashes, as unordered_map requires.
    return std::hash<std::string>()(id.ToString());
}

} // namespace device

/*
 * Cuts text into pieces in one pass from left to right.
 */
#include "netscan/TextParts.h"

#include <algorithm>

namespace netscan {

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // The equal case gives the last empty piece: "a." yields "a" and "", and an empty text yields
    // one empty piece.
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(separator, begin), text.size());
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

} // namespace netscan

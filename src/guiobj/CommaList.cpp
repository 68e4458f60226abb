/*
 * Cuts a text at its commas into views of it, so its characters must outlive the result.
 */
#include "guiobj/CommaList.h"

#include <algorithm>

namespace guiobj {

std::vector<std::string_view> SplitCommaList(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t position = 0;
    while (position <= text.size()) {
        // Without a further comma the text's end stands in, and position then passes it, ending
        // the loop.
        const size_t comma = std::min(text.find(',', position), text.size());
        if (comma > position)
            parts.push_back(text.substr(position, comma - position));
        position = comma + 1;
    }
    return parts;
}

} // namespace guiobj

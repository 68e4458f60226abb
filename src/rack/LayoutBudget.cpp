/*
 * Cuts an element's text to the layout's byte bound, so that no character is split.
 */
#include "rack/LayoutBudget.h"

#include "base/Utf8Text.h"

namespace rack {

std::string BoundedText(std::string_view text)
{
    if (text.size() <= kMaxElementTextBytes)
        return std::string(text);
    return std::string(text.substr(0, base::LastCharacterBoundary(text, kMaxElementTextBytes)));
}

} // namespace rack

/*
 * Puts a number into a message text; a text without "%d" comes back unchanged.
 */
#include "libraries/LibraryText.h"

namespace libraries {

std::string WithNumber(const std::string& format, int number)
{
    std::string text = format;
    const size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return text;
}

} // namespace libraries

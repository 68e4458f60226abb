/*
 * Fills numbered placeholders in a text and, for LocalText, first translates the key and those
 * values that are marked as keys.
 */
#include "base/UserText.h"

namespace base {

std::string FillArgs(std::string_view text, const std::vector<std::string>& args)
{
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Just one digit is read, so "%10" is "%1" followed by a "0", and "%0" is ordinary text.
        const bool placeholder = text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
        const std::size_t index = placeholder ? std::size_t(text[at + 1] - '1') : 0;
        if (placeholder && index < args.size()) {
            filled += args[index];
            ++at;
        } else {
            filled += text[at];
        }
    }
    return filled;
}

UserText& UserText::TranslateArg(std::size_t position)
{
    // keyArgs has sixteen bits; a higher position is ignored.
    if (position < 16)
        keyArgs = static_cast<std::uint16_t>(keyArgs | 1u << position);
    return *this;
}

std::string LocalText(const UserText& text, const std::function<std::string(std::string_view key)>& translate)
{
    // Works on a copy, so the caller's text keeps its keys and can be translated again into
    // another language.
    std::vector<std::string> values = text.args;
    for (std::size_t n = 0; n < values.size(); ++n)
        if (text.IsKeyArg(n))
            values[n] = translate(values[n]);
    return FillArgs(translate(text.key), values);
}

} // namespace base

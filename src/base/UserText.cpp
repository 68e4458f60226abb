#include "base/UserText.h"

namespace base {

std::string FillArgs(std::string_view text, const std::vector<std::string>& args)
{
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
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

} // namespace base

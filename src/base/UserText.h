#pragma once

// A text for the user: a key of the translation table and the values that fill its "%1", "%2",
// ... once it is translated, so that names and numbers stay as they are in every language.
// Plain value type.

#include <string>
#include <string_view>
#include <vector>

namespace base {

struct UserText {
    std::string key;
    std::vector<std::string> args; // args[0] fills "%1"

    UserText() = default;
    explicit UserText(std::string text) : key(std::move(text)) {}
    UserText(std::string text, std::vector<std::string> values) : key(std::move(text)), args(std::move(values)) {}

    bool Empty() const { return key.empty(); }
    bool operator==(const UserText&) const = default;
};

// text with "%1" to "%9" replaced by args[0] to args[8] in one pass (a value is never read as a
// placeholder); a placeholder without its value stays as it is.
std::string FillArgs(std::string_view text, const std::vector<std::string>& args);

// The English text with its values (log lines).
inline std::string EnglishText(const UserText& text) { return FillArgs(text.key, text.args); }

} // namespace base

#pragma once

// A text for the user: a key of the translation table and the values that fill its "%1", "%2",
// ... once it is translated, so that names and numbers stay as they are in every language. A
// value that is itself a text of the table (a reason such as "no permission to read it") is
// marked so and shown in the user's language too.
// Plain value type.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct UserText {
    std::string key;
    std::vector<std::string> args; // args[0] fills "%1"
    std::uint16_t keyArgs = 0;     // bit n: args[n] is a key of the table

    UserText() = default;
    explicit UserText(std::string text) : key(std::move(text)) {}
    UserText(std::string text, std::vector<std::string> values) : key(std::move(text)), args(std::move(values)) {}

    // Marks args[position] (0 to 8) as a key that is translated with the text.
    UserText& TranslateArg(std::size_t position);
    bool IsKeyArg(std::size_t position) const { return position < 16 && (keyArgs >> position & 1u) != 0; }
    bool Empty() const { return key.empty(); }
    bool operator==(const UserText&) const = default;
};

// text with "%1" to "%9" replaced by args[0] to args[8] in one pass (a value is never read as a
// placeholder); a placeholder without its value stays as it is.
std::string FillArgs(std::string_view text, const std::vector<std::string>& args);

// The text in a language: its key and the values marked as keys through translate (which gives
// a key's text in that language), the other values as they are.
std::string LocalText(const UserText& text, const std::function<std::string(std::string_view key)>& translate);

// The English text with its values (log lines).
inline std::string EnglishText(const UserText& text) { return FillArgs(text.key, text.args); }

} // namespace base

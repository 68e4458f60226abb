#pragma once

// A small key/value settings store read from "key=value" lines (an ini file without sections
// of meaning: "[section]" lines, blank lines and lines starting with ';' or '#' are skipped).
// Lookups fall back to the caller's default. Values may be secrets: never log them.
// Read-only after loading; concurrent lookups are safe.

#include <string>
#include <string_view>
#include <unordered_map>

namespace base {

class IniSettings {
public:
    IniSettings() = default;

    static IniSettings FromText(std::string_view text);
    // Missing or unreadable file: no entries, so every lookup gives its default.
    static IniSettings FromFile(const std::string& path);

    std::string Value(std::string_view key, std::string_view defaultValue) const;
    bool Contains(std::string_view key) const;

private:
    std::unordered_map<std::string, std::string> values;
};

} // namespace base

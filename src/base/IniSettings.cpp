/*
 * Parses the text line by line into a map, which then answers the lookups; FromFile reads a whole
 * file and hands it to FromText.
 */
#include "base/IniSettings.h"

#include <fstream>
#include <iterator>

namespace base {
namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

IniSettings IniSettings::FromText(std::string_view text)
{
    IniSettings settings;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a '\n' end is npos and substr takes the rest. Trim also removes the '\r' of a CR
        // LF line end.
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '[' || line.front() == ';' || line.front() == '#')
            continue;
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // A repeated key keeps its last value, even across sections, since section names are not
        // stored.
        settings.values.insert_or_assign(std::string(Trim(line.substr(0, equals))),
                                         std::string(Trim(line.substr(equals + 1))));
    }
    return settings;
}

IniSettings IniSettings::FromFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return FromText(text);
}

std::string IniSettings::Value(std::string_view key, std::string_view defaultValue) const
{
    const auto it = values.find(std::string(key));
    return it == values.end() ? std::string(defaultValue) : it->second;
}

bool IniSettings::Contains(std::string_view key) const { return values.contains(std::string(key)); }

} // namespace base

/*
 * Turns a host and port into one text spec and back, checking the prefix, the parts and the number
 * before it reports success.
 */
#include "IOCP/ConnSpec.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace iocp {

namespace {
constexpr std::string_view kSpecPrefix = "SOCK$";

// Keeps empty parts, so the result has at least one entry and "TCP,a," gives three. The parts are
// views into the text, which must outlive them.
std::vector<std::string_view> SplitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}
std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
} // namespace

std::string MakeConnSpec(const std::string& host, int port)
{
    return std::string(kSpecPrefix) + "TCP," + host + "," + std::to_string(port);
}

bool ParseConnSpec(const std::string& spec, std::string& host, int& port)
{
    std::string_view text(spec);
    if (!text.starts_with(kSpecPrefix))
        return false;
    const auto parts = SplitAtCommas(text.substr(kSpecPrefix.size()));
    // Parts after the third are ignored.
    if (parts.size() < 3 || parts[0] != "TCP")
        return false;
    // A decimal number; blanks and line ends around it (as a spec read from a file may carry) are
    // not part of it.
    const std::string_view portText = TrimBlanks(parts[2]);
    int value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // Requiring the parse to stop at the very end rejects "4001x"; a number too large for int is
    // reported through ec.
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size())
        return false;
    // Outputs are assigned only after each check has passed, so a failed call leaves host and port
    // untouched.
    host = std::string(parts[1]);
    port = value;
    return true;
}

} // namespace iocp

#pragma once

// The program-wide log. A line starts with "Class::Method: ", is written when the global log
// level is at least the line's own level, and ends with CR LF. Level 0 lines are always written.
// Thread-safe: any thread may log; the sink is called under the log's own lock.

#include <charconv>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

enum LogLevel : int {
    LogNone = 0,
    LogEmerge = 1,
    LogAlert = 2,
    LogCritical = 3,
    LogWarning = 4,
    LogNote = 5,
    LogInfo = 6,
    LogDebug = 7,
};

int GetLogLevel();
void SetLogLevel(int level);
inline bool LogEnabled(int level) { return level <= GetLogLevel(); }

// Receives each finished line, CR LF included. The default sink writes to stderr.
using LogSink = std::function<void(std::string_view line)>;
void SetLogSink(LogSink sink);

// Writes one line (CR LF is appended) regardless of the level.
void WriteLogLine(std::string_view text);

namespace detail {
inline void appendLogValue(std::string& out, std::string_view text) { out += text; }
inline void appendLogValue(std::string& out, const char* text) { out += text ? text : "(null)"; }
inline void appendLogValue(std::string& out, const std::string& text) { out += text; }
inline void appendLogValue(std::string& out, char c) { out += c; }
inline void appendLogValue(std::string& out, bool b) { out += b ? "true" : "false"; }
template <typename T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
void appendLogValue(std::string& out, T value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc())
        out.append(buffer, end);
}
template <typename E>
    requires std::is_enum_v<E>
void appendLogValue(std::string& out, E value)
{
    appendLogValue(out, static_cast<std::underlying_type_t<E>>(value));
}
} // namespace detail

// Concatenates the parts (texts and numbers; numbers without locale) into one line.
template <typename... Parts>
std::string LogText(const Parts&... parts)
{
    std::string out;
    (detail::appendLogValue(out, parts), ...);
    return out;
}

} // namespace base

// SV_LOG(level, "Class::Method: text ", value, ...): the parts are only formatted when the
// line will be written.
#define SV_LOG(level, ...)                                       \
    do {                                                         \
        if (::base::LogEnabled(level))                           \
            ::base::WriteLogLine(::base::LogText(__VA_ARGS__));  \
    } while (false)

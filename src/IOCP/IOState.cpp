/*
 * Formats an error line and hands it to the log if the object's mask allows it.
 */
#include "IOCP/IOState.h"

#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace iocp {

namespace {
std::atomic<int> errorLineCounter{0};
constexpr std::uint32_t kProcessMask = 0xFFFFFFFF;

std::string_view FileName(const char* path)
{
    std::string_view name(path);
    const auto slash = name.find_last_of('/');
    // "src/IOCP/IOState.cpp" gives "IOState.cpp"; a path without a slash is returned whole.
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}
} // namespace

void WriteIOError(const IOState& state, std::string_view method, const char* file, int line,
                  std::string_view message, std::optional<long long> value)
{
    // The default mask 0xF6 contains the bit 0x20 and lets the line through; a state built with 0,
    // like the pool's log, stays silent until SetMask adds the bit.
    if ((state.Mask() & kProcessMask & kIOStateErrorBit) == 0)
        return;
    const std::string position = base::LogText(FileName(file), ":", line, ":");
    char head[64];
    std::snprintf(head, sizeof head, "%6d -[ERR] ", errorLineCounter.fetch_add(1));
    char where[256];
    // A longer method or position is cut to fit the buffer; the message is appended outside it and
    // stays whole.
    std::snprintf(where, sizeof where, "%30.*s: [%s]", static_cast<int>(method.size()),
                  method.data(), position.c_str());
    std::string text = base::LogText(head, where, ": \n\t\t\t", message);
    if (value)
        text += base::LogText(*value);
    text += '\n';
    base::WriteLogLine(text);
}

} // namespace iocp

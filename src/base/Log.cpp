/*
 * Holds the level in an atomic, so testing it takes no lock, and the sink behind a mutex that also
 * keeps lines from mixing.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace base {
namespace {

std::atomic<int> g_logLevel{LogNone};

struct LogState {
    std::mutex mutex;
    LogSink sink;
};

// Built on first use, so code running during static initialization can already log.
LogState& logState()
{
    static LogState state;
    return state;
}

} // namespace

int GetLogLevel() { return g_logLevel.load(std::memory_order_relaxed); }

void SetLogLevel(int level)
{
    if (level < LogNone)
        level = LogNone;
    if (level > LogDebug)
        level = LogDebug;
    g_logLevel.store(level, std::memory_order_relaxed);
}

void SetLogSink(LogSink sink)
{
    auto& state = logState();
    std::lock_guard lock(state.mutex);
    state.sink = std::move(sink);
}

void WriteLogLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    auto& state = logState();
    // Held while the sink runs, so a sink must not log.
    std::lock_guard lock(state.mutex);
    if (state.sink)
        state.sink(line);
    else
        std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace base

#pragma once

// Collects the log lines written while it lives, from any thread. Given a level, it sets the
// log level for its lifetime and puts the previous one back at the end.

#include "base/Log.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    LogCapture() { base::SetLogSink([this](std::string_view line) { Add(line); }); }
    explicit LogCapture(int level) : LogCapture()
    {
        savedLevel_ = base::GetLogLevel();
        base::SetLogLevel(level);
    }
    ~LogCapture()
    {
        base::SetLogSink(nullptr);
        if (savedLevel_)
            base::SetLogLevel(*savedLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& text) const { return Count(text) > 0; }
    // The number of lines that contain text.
    int Count(const std::string& text) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    void Add(std::string_view line)
    {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::optional<int> savedLevel_;
};

} // namespace testsupport

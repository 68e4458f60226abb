/*
 * Sends debug-level log lines into a list while a capture object exists, and answers whether one
 * of them contains a given text.
 */
#include "GroupFakes.h"

#include "base/Log.h"

namespace device::test {

LogCapture::LogCapture()
{
    base::SetLogLevel(base::LogDebug);
    base::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture()
{
    base::SetLogSink(nullptr);
}

bool LogCapture::Contains(const std::string& text) const
{
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace device::test

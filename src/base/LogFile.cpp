#include "base/LogFile.h"

#include "base/Log.h"

namespace base {

LogFile::LogFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb"))
{
    if (!file_)
        return;
    std::FILE* file = file_.get();
    // Each line is flushed, so that a crash leaves the lines before it.
    SetLogSink([file](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fflush(file);
    });
}

LogFile::~LogFile()
{
    if (file_)
        SetLogSink({});
}

} // namespace base

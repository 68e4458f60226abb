#pragma once

// The program's log file: while it exists, every log line goes to the file (made new when it
// opens); afterwards lines go to standard error again. A file that cannot be opened leaves the
// log as it was.
// Threading: create and destroy on one thread; lines may come from any thread meanwhile.

#include <cstdio>
#include <memory>
#include <string>

namespace base {

class LogFile {
public:
    explicit LogFile(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace base

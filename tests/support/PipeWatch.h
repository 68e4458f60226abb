#pragma once

// A named pipe put where a program expects a file, and a watch that tells whether a reader sat
// waiting on it: once the deadline has passed the watch opens the pipe for writing, which only
// succeeds while a reader holds it open, and closes it again at once, so that a waiting reader
// ends (it reads nothing) and the test fails instead of hanging. The deadline is far beyond what
// a reader that refuses the pipe needs.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class PipeWatch {
public:
    explicit PipeWatch(std::string path, std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : path_(std::move(path)), made_(::mkfifo(path_.c_str(), 0600) == 0),
          watch_([this, deadline] { watch(deadline); })
    {
    }
    ~PipeWatch()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        watch_.join();
        ::unlink(path_.c_str());
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    bool IsMade() const { return made_; }
    // True when a reader was found waiting on the pipe after the deadline.
    bool ReaderWaited() const { return readerWaited_; }

private:
    void watch(std::chrono::milliseconds deadline)
    {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, deadline, [this] { return stop_; }))
            return;
        while (!stopped_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                readerWaited_ = true;
                ::close(fd);
            }
        }
    }

    const std::string path_;
    const bool made_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::atomic<bool> readerWaited_{false};
    std::thread watch_;
};

} // namespace testsupport

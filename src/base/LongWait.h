#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace base {

// How long a wait for other threads may take before it is logged as suspicious.
inline constexpr int kLongWaitMs = 5000;

// Waits on `condition` until `done` holds. A wait that lasts longer than kLongWaitMs calls
// `reportLong` once (it logs) and goes on waiting, so that a missed completion shows in the log
// instead of hanging silently.
template <typename Done>
void WaitReportingLong(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Done done,
                       const std::function<void()>& reportLong)
{
    if (condition.wait_for(lock, std::chrono::milliseconds(kLongWaitMs), done))
        return;
    reportLong();
    condition.wait(lock, done);
}

// Counts the activities of an object that run on other threads, so that its destructor can wait
// for the running ones to end. Enter and Leave may be called from any thread.
class ActivityCount {
public:
    void Enter()
    {
        std::lock_guard guard(lock_);
        ++running_;
    }
    void Leave()
    {
        std::lock_guard guard(lock_);
        if (--running_ == 0)
            idle_.notify_all();
    }
    // Waits until nothing runs; `reportLong` as for WaitReportingLong.
    void WaitIdle(const std::function<void()>& reportLong)
    {
        std::unique_lock lock(lock_);
        WaitReportingLong(idle_, lock, [this] { return running_ == 0; }, reportLong);
    }

private:
    std::mutex lock_;
    std::condition_variable idle_;
    int running_ = 0;
};

// Enters an ActivityCount for the lifetime of the scope.
class ActivityScope {
public:
    explicit ActivityScope(ActivityCount& count) : count_(count) { count_.Enter(); }
    ~ActivityScope() { count_.Leave(); }
    ActivityScope(const ActivityScope&) = delete;
    ActivityScope& operator=(const ActivityScope&) = delete;

private:
    ActivityCount& count_;
};

} // namespace base

#include "IOCP/Timer.h"

#include "IOCP/IOCPConstants.h"
#include "platform/TickCount.h"

#include <chrono>
#include <cstdlib>

namespace iocp {

Timer& Timer::Get()
{
    static Timer timer;
    return timer;
}

Timer::Timer()
    : lastTick_(platform::TickCount() - 1)
    , thread_([this](std::stop_token stop) { Run(stop); })
{
}

Timer::~Timer()
{
    thread_.request_stop();
    thread_.join();
    std::lock_guard guard(lock_);
    entries_.clear();
}

void Timer::Add(int ms, std::function<void()> function, const void* owner)
{
    const std::uint32_t due = platform::TickCount() + static_cast<std::uint32_t>(std::abs(ms));
    std::lock_guard guard(lock_);
    entries_.push_back({due, std::move(function), owner});
}

void Timer::Remove(const void* owner)
{
    std::lock_guard guard(lock_);
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

void Timer::RemoveAndWait(const void* owner)
{
    std::unique_lock lock(lock_);
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
    if (std::this_thread::get_id() == thread_.get_id())
        return;
    jobDone_.wait(lock, [this, owner] { return runningOwner_ != owner; });
}

void Timer::Run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const std::uint32_t now = platform::TickCount();
        {
            std::unique_lock lock(lock_);
            if (now != lastTick_) {
                lastTick_ = now;
                RunDueEntries(lock, now);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimerStepMs));
    }
}

// Runs, one after another, the entries due at `now`, the latest first.
void Timer::RunDueEntries(std::unique_lock<std::mutex>& lock, std::uint32_t now)
{
    for (;;) {
        auto latest = entries_.end();
        std::int32_t greatest = -1;
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            const std::int32_t lateness = platform::TickDiff(now, entry->due);
            if (lateness >= 0 && lateness > greatest) {
                greatest = lateness;
                latest = entry;
            }
        }
        if (latest == entries_.end())
            return;
        std::function<void()> function = std::move(latest->function);
        runningOwner_ = latest->owner;
        entries_.erase(latest);
        lock.unlock();
        function();
        function = nullptr;
        lock.lock();
        runningOwner_ = nullptr;
        jobDone_.notify_all();
    }
}

} // namespace iocp

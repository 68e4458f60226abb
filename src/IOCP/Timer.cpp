/*
 * Runs timed functions one after another on a single thread that sleeps until the nearest due
 * tick. Add, Remove and the thread share the entry list under lock_, which is released while a
 * function runs, so a function may itself add or remove entries. The owner pointer groups entries
 * for removal and tells RemoveAndWait whose job is running.
 */
#include "IOCP/Timer.h"

#include "platform/ThreadName.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace iocp {

Timer& Timer::Get()
{
    static Timer timer;
    return timer;
}

// Starting one tick behind makes the first pass of Run look for due entries at once.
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
    // A negative delay counts by its size: -50 is due in 50 ms, as 50 is.
    const std::uint32_t due = platform::TickCount() + static_cast<std::uint32_t>(std::abs(ms));
    std::lock_guard guard(lock_);
    entries_.push_back({due, std::move(function), owner});
    // The thread is woken just when it would oversleep: asleep until tick 1000, an entry due at
    // 900 wakes it, one due at 1200 does not. When it is not asleep, it works out the next due
    // tick itself before sleeping.
    if (sleeping_ && (!sleepingUntil_ || platform::TickDiff(*sleepingUntil_, due) > 0)) {
        woken_ = true;
        wake_.notify_one();
    }
}

void Timer::Remove(const void* owner)
{
    // A job already running is not waited for and may still be at work after the return.
    std::lock_guard guard(lock_);
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

void Timer::RemoveAndWait(const void* owner)
{
    std::unique_lock lock(lock_);
    // A running job of the owner may add entries of its own: wait for it first, then remove.
    if (std::this_thread::get_id() != thread_.get_id())
        jobDone_.wait(lock, [this, owner] { return runningOwner_ != owner; });
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

void Timer::Run(std::stop_token stop)
{
    platform::SetCurrentThreadName("sv-frame-timer");
    std::unique_lock lock(lock_);
    while (!stop.stop_requested()) {
        const std::uint32_t now = platform::TickCount();
        if (now != lastTick_) {
            lastTick_ = now;
            RunDueEntries(lock, now);
        }
        SleepUntilNextDue(lock, stop);
    }
}

std::optional<std::uint32_t> Timer::NextDue() const
{
    if (entries_.empty())
        return std::nullopt;
    std::uint32_t next = entries_.front().due;
    for (const Entry& entry : entries_)
        if (platform::TickDiff(entry.due, next) < 0)
            next = entry.due;
    return next;
}

// Sleeps until the next entry is due (at least into the next tick, as each tick runs once), until
// an earlier entry is added, or until the timer stops.
void Timer::SleepUntilNextDue(std::unique_lock<std::mutex>& lock, std::stop_token stop)
{
    sleepingUntil_ = NextDue();
    sleeping_ = true;
    woken_ = false;
    if (sleepingUntil_) {
        // An entry already overdue, say by 5 ms, gives -5 and still waits 1 ms, since Run skips a
        // tick it has already handled.
        const std::int32_t wait = std::max(platform::TickDiff(*sleepingUntil_, platform::TickCount()), 1);
        wake_.wait_for(lock, stop, std::chrono::milliseconds(wait), [this] { return woken_; });
    } else {
        wake_.wait(lock, stop, [this] { return woken_; });
    }
    sleeping_ = false;
}

// Runs, one after another, the entries due at `now`, the latest first.
void Timer::RunDueEntries(std::unique_lock<std::mutex>& lock, std::uint32_t now)
{
    for (;;) {
        auto latest = entries_.end();
        // The strict comparison keeps the entry added first among equals: at tick 100, dues of 90,
        // 95 and 90 give 10, 5 and 10, and the first 90 runs.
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
        // The function is moved out and its entry erased before the unlock, because others may
        // then change entries_ and invalidate the iterator. For the same reason the search starts
        // over after each job.
        std::function<void()> function = std::move(latest->function);
        runningOwner_ = latest->owner;
        entries_.erase(latest);
        lock.unlock();
        function();
        // What the function captured is destroyed before the lock is retaken and the job reported
        // done, so RemoveAndWait does not return while captures are still alive.
        function = nullptr;
        lock.lock();
        runningOwner_ = nullptr;
        jobDone_.notify_all();
    }
}

} // namespace iocp

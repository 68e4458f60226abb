#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace iocp {

// The one process-wide thread that runs the timed jobs of all packet builders. Each entry runs
// once, on the timer thread, when its due time has come; the latest entry runs first, entries
// equally late in the order they were added.
// Threading: Add and Remove may be called from any thread, also from a running job. The lock
// guards the entry list only and is never held while a job runs.
class Timer {
public:
    static Timer& Get();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Add(int ms, std::function<void()> function, const void* owner);
    void Remove(const void* owner);
    // Removes the owner's entries and waits until no job of it is running (a job the timer thread
    // had already taken from the list counts as running). Called from a job of the same owner it
    // only removes.
    void RemoveAndWait(const void* owner);

private:
    struct Entry {
        std::uint32_t due;
        std::function<void()> function;
        const void* owner;
    };

    Timer();
    void Run(std::stop_token stop);
    void RunDueEntries(std::unique_lock<std::mutex>& lock, std::uint32_t now);
    std::optional<std::uint32_t> NextDue() const;
    void SleepUntilNextDue(std::unique_lock<std::mutex>& lock, std::stop_token stop);

    std::mutex lock_;
    std::condition_variable jobDone_;
    // The thread sleeps until its next entry is due; an entry due before that wakes it.
    std::condition_variable_any wake_;
    bool sleeping_ = false;
    std::optional<std::uint32_t> sleepingUntil_;
    bool woken_ = false;
    std::vector<Entry> entries_;
    const void* runningOwner_ = nullptr;
    std::uint32_t lastTick_ = 0;
    std::jthread thread_;
};

} // namespace iocp

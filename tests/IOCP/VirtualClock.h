#pragma once

#include "IOCP/LinkClock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace iocp::test {

// The timed jobs of a packet builder in a test's own time, which moves only when the test says:
// runs are fast and the same on every machine. One thread.
class VirtualClock final : public LinkClock {
public:
    explicit VirtualClock(std::uint32_t start = 0) : now_(start) {}

    std::uint32_t Now() const override { return now_; }
    void Add(int ms, std::function<void()> job, const void* owner) override
    {
        jobs_.push_back({now_ + static_cast<std::uint32_t>(std::abs(ms)), order_++, std::move(job), owner});
    }
    void Remove(const void* owner) override
    {
        std::erase_if(jobs_, [owner](const Job& job) { return job.owner == owner; });
    }
    void RemoveAndWait(const void* owner) override { Remove(owner); }

    void SetNow(std::uint32_t now) { now_ = now; }
    std::optional<std::uint32_t> NextDue() const
    {
        std::optional<std::uint32_t> next;
        for (const Job& job : jobs_)
            next = next ? std::min(*next, job.due) : job.due;
        return next;
    }
    // Runs the jobs due by now, the earliest first, those equally due in the order added.
    void RunDue()
    {
        for (;;) {
            const auto due = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (due == jobs_.end() || due->due > now_)
                return;
            const std::function<void()> job = std::move(due->job);
            jobs_.erase(due);
            job();
        }
    }
    // Moves the time on to `until`, running every job due on the way at its own time.
    void RunUntil(std::uint32_t until)
    {
        for (auto next = NextDue(); next && *next <= until; next = NextDue()) {
            now_ = std::max(now_, *next);
            RunDue();
        }
        now_ = until;
    }

private:
    struct Job {
        std::uint32_t due;
        std::uint64_t order;
        std::function<void()> job;
        const void* owner;
    };
    std::vector<Job> jobs_;
    std::uint32_t now_;
    std::uint64_t order_ = 0;
};

} // namespace iocp::test

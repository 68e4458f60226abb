#pragma once

#include <cstdint>
#include <functional>

namespace iocp {

// The clock and the timed jobs a packet builder runs on: the process's tick count and frame
// timer (System), or a test's own, so that a test can run a link in a time of its own.
// Threading: as Timer; Now from any thread.
class LinkClock {
public:
    virtual ~LinkClock() = default;

    // Milliseconds as a wrapping tick (compare with platform::TickDiff).
    virtual std::uint32_t Now() const = 0;
    // Runs job once, ms from now.
    virtual void Add(int ms, std::function<void()> job, const void* owner) = 0;
    virtual void Remove(const void* owner) = 0;
    // Removes the owner's jobs and waits until none of them runs.
    virtual void RemoveAndWait(const void* owner) = 0;

    static LinkClock& System();
};

} // namespace iocp

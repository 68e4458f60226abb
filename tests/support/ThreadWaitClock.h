#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>

namespace testsupport {

// How long the calling thread has waited, ready to run, for a processor (the kernel's run delay,
// which also holds the time a CPU quota kept it off). A busy machine grows it; the thread's own
// work and its waits on locks or files do not. Zero where the kernel does not keep it.
inline std::chrono::nanoseconds RunDelay()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    std::uint64_t onCpu = 0;
    std::uint64_t waiting = 0;
    if (!(stat >> onCpu >> waiting))
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(waiting);
}

// A clock of the calling thread that stands still while the thread waits for a processor: the
// time between two of its readings is what the thread itself took, working or blocked, whatever
// else runs on the machine.
class OwnTimeClock {
public:
    OwnTimeClock() : start_(Now()) {}
    std::int64_t ElapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Now() - start_).count();
    }

private:
    static std::chrono::nanoseconds Now()
    {
        return std::chrono::steady_clock::now().time_since_epoch() - RunDelay();
    }

    std::chrono::nanoseconds start_;
};

} // namespace testsupport

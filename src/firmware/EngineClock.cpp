#include "firmware/EngineClock.h"

#include <chrono>
#include <thread>

namespace firmware {

void SteadyEngineClock::SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SteadyEngineClock::WaitFor(const std::function<bool()>& done, int timeoutMs, int)
{
    // done() is evaluated under lock_, and Wake takes lock_ before it notifies: a change made
    // between a look and the sleep is never missed.
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

void SteadyEngineClock::Wake()
{
    {
        std::lock_guard guard(lock_);
    }
    changed_.notify_all();
}

} // namespace firmware

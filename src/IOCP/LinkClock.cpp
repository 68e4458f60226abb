/*
 * Forwards the clock's calls to the process's tick count and shared Timer, passing the owner along
 * so that a removal finds the jobs added under it.
 */
#include "IOCP/LinkClock.h"

#include "IOCP/Timer.h"
#include "platform/TickCount.h"

namespace iocp {

namespace {

class SystemClock final : public LinkClock {
public:
    std::uint32_t Now() const override { return platform::TickCount(); }
    void Add(int ms, std::function<void()> job, const void* owner) override
    {
        Timer::Get().Add(ms, std::move(job), owner);
    }
    void Remove(const void* owner) override { Timer::Get().Remove(owner); }
    void RemoveAndWait(const void* owner) override { Timer::Get().RemoveAndWait(owner); }
};

} // namespace

LinkClock& LinkClock::System()
{
    // Built once at the first call, even when threads race for it.
    static SystemClock clock;
    return clock;
}

} // namespace iocp

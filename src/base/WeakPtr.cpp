#include "base/WeakPtr.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace base::detail {

namespace {
// The overflow pins the current thread holds, so that a target retired on a thread that is itself
// inside a call on it does not wait for itself.
thread_local std::vector<const WeakControl*> t_overflowPins;

int overflowPinsHeldByThisThread(const WeakControl* control)
{
    return static_cast<int>(std::count(t_overflowPins.begin(), t_overflowPins.end(), control));
}

// Waits a little longer at each call: first spinning, then yielding, then sleeping.
class Backoff {
public:
    void Wait()
    {
        if (++rounds_ < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(rounds_ < 256 ? 50 : 1000));
    }

private:
    int rounds_ = 0;
};

} // namespace

bool WeakControl::Pin()
{
    overflowPins.fetch_add(1);
    if (!alive.load()) {
        overflowPins.fetch_sub(1);
        overflowPins.notify_all();
        return false;
    }
    t_overflowPins.push_back(this);
    return true;
}

void WeakControl::Unpin()
{
    auto held = std::find(t_overflowPins.rbegin(), t_overflowPins.rend(), this);
    if (held != t_overflowPins.rend())
        t_overflowPins.erase(std::next(held).base());
    overflowPins.fetch_sub(1);
    if (!alive.load())
        overflowPins.notify_all();
}

void WeakControl::Retire()
{
    alive.store(false);
    HeavyBarrier();
    const ReaderRecord* own = &ReaderRegistry::ThisThread();
    ReaderRegistry::ForEach([&](const ReaderRecord& record) {
        if (&record == own)
            return;
        const int count = record.pinCount.load(std::memory_order_acquire);
        for (int slot = 0; slot < count; ++slot) {
            Backoff backoff;
            while (record.pins[slot].load(std::memory_order_acquire) == this)
                backoff.Wait();
        }
    });
    const int ownOverflow = overflowPinsHeldByThisThread(this);
    for (int current = overflowPins.load(); current > ownOverflow; current = overflowPins.load())
        overflowPins.wait(current);
}

} // namespace base::detail

namespace base {

WeakTarget::WeakTarget()
    : control_(std::make_shared<detail::WeakControl>())
{
}

WeakTarget::WeakTarget(const WeakTarget&)
    : WeakTarget()
{
}

WeakTarget::~WeakTarget() { Retire(); }

void WeakTarget::Retire()
{
    // The first call waits for the pins of other threads; later ones find nothing left to wait for.
    if (!retired_.load(std::memory_order_acquire)) {
        control_->Retire();
        retired_.store(true, std::memory_order_release);
    }
}

bool WeakTarget::IsRetired() const { return !control_->alive.load(); }

} // namespace base

/*
 * Admits decodes in ticket order through one condition variable: Enter queues a ticket and sleeps
 * until it is first and its bytes fit, and the pass it returns gives the bytes back when
 * destroyed. The gate and its passes share the state, so a late pass still has a mutex to lock.
 */
#include "pictures/DecodeGate.h"

#include <algorithm>
#include <atomic>

namespace pictures {

struct DecodeGate::State {
    explicit State(std::uint64_t bound) : bound(bound) {}

    // With a bound of 100 and 60 used, 40 fits and 41 waits; 150 fits only when nothing is inside.
    bool Fits(std::uint64_t bytes) const { return inside == 0 || (bytes <= bound && used + bytes <= bound); }

    const std::uint64_t bound;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t used = 0;
    int inside = 0;
    std::uint64_t entries = 0;
    std::atomic<bool> closed = false; // also read without the lock
    std::uint64_t nextTicket = 0;
    std::deque<std::uint64_t> waiting; // tickets, first come first
};

DecodeGate::DecodeGate(std::uint64_t bound) : state_(std::make_shared<State>(bound)) {}

DecodeGate::~DecodeGate() { Close(); }

// The moved-from pass loses its state, so the bytes are given back once.
DecodeGate::Pass::Pass(Pass&& other) noexcept : state_(std::move(other.state_)), bytes_(other.bytes_) {}

DecodeGate::Pass::~Pass()
{
    if (!state_)
        return;
    {
        const std::lock_guard lock(state_->mutex);
        state_->used -= bytes_;
        --state_->inside;
    }
    state_->changed.notify_all();
}

std::optional<DecodeGate::Pass> DecodeGate::Enter(std::uint64_t bytes, const std::function<bool()>& stop)
{
    std::unique_lock lock(state_->mutex);
    const std::uint64_t ticket = state_->nextTicket++;
    state_->waiting.push_back(ticket);
    // stop runs with the mutex held, so it must not call a method that locks it.
    const auto stopped = [this, &stop] { return state_->closed || (stop && stop()); };
    state_->changed.wait(lock, [&] {
        return stopped() || (state_->waiting.front() == ticket && state_->Fits(bytes));
    });
    // A wait that gave up may stand anywhere in the line, not just first.
    state_->waiting.erase(std::find(state_->waiting.begin(), state_->waiting.end(), ticket));
    // The next in line may fit beside this one, or be first now that this one gave up.
    const bool entered = !stopped();
    if (entered) {
        state_->used += bytes;
        ++state_->inside;
        ++state_->entries;
    }
    lock.unlock();
    state_->changed.notify_all();
    if (!entered)
        return std::nullopt;
    return Pass(state_, bytes);
}

// Taking the mutex, if only briefly, keeps the notice from falling between a waiter's test and its
// sleep, where it would be lost.
void DecodeGate::Wake()
{
    { const std::lock_guard lock(state_->mutex); }
    state_->changed.notify_all();
}

void DecodeGate::Close()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->closed = true;
    }
    state_->changed.notify_all();
}

bool DecodeGate::IsClosed() const { return state_->closed; }

std::uint64_t DecodeGate::Inside() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->used;
}

int DecodeGate::Waiting() const
{
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->waiting.size());
}

std::uint64_t DecodeGate::Entries() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->entries;
}

} // namespace pictures

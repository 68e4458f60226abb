#include "base/WeakPtr.h"

#include <algorithm>
#include <vector>

namespace base::detail {

namespace {
// The pins the current thread holds, so that a target retired on a thread that is itself
// inside a call on it does not wait for itself.
thread_local std::vector<const WeakControl*> t_heldPins;

int pinsHeldByThisThread(const WeakControl* control)
{
    return static_cast<int>(std::count(t_heldPins.begin(), t_heldPins.end(), control));
}
} // namespace

bool WeakControl::Pin()
{
    pins.fetch_add(1);
    if (!alive.load()) {
        Unpin();
        return false;
    }
    t_heldPins.push_back(this);
    return true;
}

void WeakControl::Unpin()
{
    auto held = std::find(t_heldPins.rbegin(), t_heldPins.rend(), this);
    if (held != t_heldPins.rend())
        t_heldPins.erase(std::next(held).base());
    pins.fetch_sub(1);
    if (!alive.load())
        pins.notify_all();
}

void WeakControl::Retire()
{
    alive.store(false);
    const int own = pinsHeldByThisThread(this);
    for (int current = pins.load(); current > own; current = pins.load())
        pins.wait(current);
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

void WeakTarget::Retire() { control_->Retire(); }

bool WeakTarget::IsRetired() const { return !control_->alive.load(); }

} // namespace base

/*
 * Counts with an unsigned number, whose wrap-around is well defined, and skips unusable keys.
 */
#include "base/KeyAllocator.h"

namespace base {

KeyAllocator::KeyAllocator(int32_t first)
    : next_(static_cast<uint32_t>(first))
{
}

int32_t KeyAllocator::Next(const std::function<bool(int32_t)>& isTaken)
{
    std::lock_guard lock(mutex_);
    for (;;) {
        const auto candidate = static_cast<int32_t>(next_++);
        if (IsReserved(candidate))
            continue;
        // isTaken runs under mutex_, so it must not call Next.
        if (isTaken && isTaken(candidate))
            continue;
        return candidate;
    }
}

} // namespace base

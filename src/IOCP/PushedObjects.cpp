/*
 * Remembers in a map bounded by kMax when objects were last pushed, and judges a push recent by
 * its tick distance from now.
 */
#include "IOCP/PushedObjects.h"

#include "platform/TickCount.h"

#include <iterator>

namespace iocp {

void PushedObjects::Note(std::uint32_t key, std::uint32_t now)
{
    if (OfObjectZero(key))
        return;
    // The sweep comes before the lookup, so it may drop key's own old entry, which is then added
    // anew. When all 4096 are recent, a new key goes unremembered.
    if (lastPush_.size() >= kMax)
        ForgetOlderThanBound(now);
    if (const auto at = lastPush_.find(key); at != lastPush_.end())
        at->second = now;
    else if (lastPush_.size() < kMax)
        lastPush_.emplace(key, now);
}

bool PushedObjects::Contains(std::uint32_t key, std::uint32_t now) const
{
    if (lastPush_.empty())
        return false;
    const auto at = lastPush_.find(key);
    return at != lastPush_.end() && platform::TickDiff(now, at->second) <= boundMs_;
}

void PushedObjects::ForgetOlderThanBound(std::uint32_t now)
{
    for (auto at = lastPush_.begin(); at != lastPush_.end();)
        at = platform::TickDiff(now, at->second) > boundMs_ ? lastPush_.erase(at) : std::next(at);
}

} // namespace iocp

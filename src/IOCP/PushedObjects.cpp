#include "IOCP/PushedObjects.h"

#include <algorithm>

namespace iocp {

void PushedObjects::Note(std::uint32_t key)
{
    if (!OfObjectZero(key) && keys_.Size() < kMax && !unanswered_.contains(key))
        keys_.Add(key);
}

std::optional<std::uint32_t> PushedObjects::ReadInPlaceOf(std::uint32_t key)
{
    const std::optional<std::uint32_t> read = Contains(key) ? Witness() : key;
    if (read && !OfObjectZero(*read))
        ++unanswered_[*read];
    return read;
}

void PushedObjects::Left(std::uint32_t key)
{
    if (reads_ == 0 || read_[(reads_ - 1) % kWitnesses] != key)
        read_[reads_++ % kWitnesses] = key;
}

void PushedObjects::Done(std::uint32_t key)
{
    if (const auto at = unanswered_.find(key); at != unanswered_.end() && --at->second == 0)
        unanswered_.erase(at);
}

// The newest object read that the peer never pushed.
std::optional<std::uint32_t> PushedObjects::Witness() const
{
    for (std::size_t back = 1; back <= std::min(reads_, kWitnesses); ++back)
        if (const std::uint32_t key = read_[(reads_ - back) % kWitnesses]; !OfObjectZero(key) && !Contains(key))
            return key;
    return std::nullopt;
}

} // namespace iocp

#include "rack/PictureShares.h"

#include <algorithm>

namespace rack {

// The asks from the smallest up: each that fits an even split of what is left is met whole; the
// first that does not sets the share at that split.
std::uint64_t FairShare(std::vector<std::uint64_t> asks, std::uint64_t room)
{
    std::sort(asks.begin(), asks.end());
    std::uint64_t left = room;
    for (std::size_t i = 0; i < asks.size(); ++i) {
        const std::uint64_t sharing = asks.size() - i;
        const std::uint64_t split = left / sharing;
        if (asks[i] > split)
            return split;
        left -= asks[i];
    }
    return kNoShareLimit;
}

PictureShares::Id PictureShares::Join()
{
    asks_.emplace(next_, 0);
    return next_++;
}

void PictureShares::Ask(Id member, std::uint64_t bytes)
{
    const auto found = asks_.find(member);
    if (found == asks_.end() || found->second == bytes)
        return;
    found->second = bytes;
    changed_ = true;
}

void PictureShares::Leave(Id member) { changed_ |= asks_.erase(member) > 0; }

std::uint64_t PictureShares::Share() const
{
    if (changed_) {
        std::vector<std::uint64_t> asks;
        asks.reserve(asks_.size());
        for (const auto& [member, bytes] : asks_)
            asks.push_back(bytes);
        share_ = FairShare(std::move(asks), room_);
        changed_ = false;
    }
    return share_;
}

} // namespace rack

#pragma once

// The layout's room for held pictures shared among its bitmaps. Each bitmap asks for the bytes it
// would hold at the size it is drawn; while the asks fit the room together, each gets what it
// asks. Otherwise every ask above one share is cut to it, the share as large as the room allows:
// the smallest pictures are held whole, and the largest give way (the max-min fair share). Made
// and used on one thread.

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace rack {

// The share for these asks within room: the largest s with the sum of min(ask, s) within room;
// kNoShareLimit when all asks fit whole.
inline constexpr std::uint64_t kNoShareLimit = std::numeric_limits<std::uint64_t>::max();
std::uint64_t FairShare(std::vector<std::uint64_t> asks, std::uint64_t room);

class PictureShares {
public:
    using Id = std::uint64_t;

    explicit PictureShares(std::uint64_t room) : room_(room) {}

    // A new member, asking nothing yet.
    Id Join();
    void Ask(Id member, std::uint64_t bytes);
    void Leave(Id member);
    // What one member may hold now: its ask when it is within this.
    std::uint64_t Share() const;
    std::uint64_t Room() const { return room_; }

private:
    std::uint64_t room_;
    Id next_ = 1;
    std::unordered_map<Id, std::uint64_t> asks_;
    mutable bool changed_ = false;
    mutable std::uint64_t share_ = kNoShareLimit;
};

} // namespace rack

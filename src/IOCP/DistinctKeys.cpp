/*
 * A set of keys probed linearly in a power-of-two table, so a mask wraps the slot index. Add and
 * Contains walk from the hash slot to the key or a free slot. The walk ends because Add grows the
 * table first and keeps at least half the slots free.
 */
#include "IOCP/DistinctKeys.h"

namespace iocp {

namespace {
constexpr std::size_t kFirstSlots = 64;
} // namespace

std::size_t DistinctKeys::Slot(std::uint64_t stored, std::size_t mask)
{
    // Fibonacci hashing: object keys differ mostly in their sub-id, the high half.
    return static_cast<std::size_t>((stored * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

bool DistinctKeys::Add(std::uint32_t key)
{
    // In the first table the 33rd key finds 2 * 33 > 64 and doubles it to 128 slots; an empty
    // table gets its first slots here too.
    if (2 * (size_ + 1) > slots_.size())
        Grow();
    const std::uint64_t stored = std::uint64_t(key) + 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = Slot(stored, mask);; slot = (slot + 1) & mask) {
        if (slots_[slot] == stored)
            return false;
        if (slots_[slot] == kFree) {
            slots_[slot] = stored;
            ++size_;
            return true;
        }
    }
}

bool DistinctKeys::Contains(std::uint32_t key) const
{
    // With no slots the mask would wrap to all ones.
    if (slots_.empty())
        return false;
    const std::uint64_t stored = std::uint64_t(key) + 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = Slot(stored, mask);; slot = (slot + 1) & mask) {
        if (slots_[slot] == stored)
            return true;
        if (slots_[slot] == kFree)
            return false;
    }
}

void DistinctKeys::Grow()
{
    std::vector<std::uint64_t> old(slots_.empty() ? kFirstSlots : 2 * slots_.size(), kFree);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t stored : old) {
        if (stored == kFree)
            continue;
        // The old keys are distinct, so only a free slot has to be found.
        std::size_t slot = Slot(stored, mask);
        while (slots_[slot] != kFree)
            slot = (slot + 1) & mask;
        slots_[slot] = stored;
    }
}

void DistinctKeys::Clear()
{
    std::vector<std::uint64_t>().swap(slots_);
    size_ = 0;
}

} // namespace iocp

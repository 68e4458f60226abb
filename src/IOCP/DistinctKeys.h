#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace iocp {

// The distinct 32-bit keys seen so far: an open-addressed table that doubles while it is more than
// half full. Adding a key costs a hash and, mostly, one probe. Not thread-safe.
class DistinctKeys {
public:
    // True when the key was not there yet (it is now).
    bool Add(std::uint32_t key);
    bool Contains(std::uint32_t key) const;
    std::size_t Size() const { return size_; }
    // Forgets every key and gives the table's memory back.
    void Clear();

private:
    // A free slot; a key is stored as key + 1, so that every 32-bit key fits beside it.
    static constexpr std::uint64_t kFree = 0;

    void Grow();
    static std::size_t Slot(std::uint64_t stored, std::size_t mask);

    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
};

} // namespace iocp

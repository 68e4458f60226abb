#pragma once

// The devices found by discovery, in order of first discovery, keyed by MAC text.
// Thread-safe: the receive thread updates and ages it, any thread may copy from it; every access
// takes the list's own lock.

#include "comm/PingListEntry.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace comm {

class PingList {
public:
    PingList(int entryLifetimeMs, size_t capacity);

    // Enters a new device with the full lifetime, or refreshes a known one: its lifetime, address
    // and type name follow the new entry, the rest stays as first recorded. An empty MAC, or a new
    // device while the list is full, is dropped; returns whether the entry is in the list.
    bool Update(const PingListEntry& entry);

    // Lowers every lifetime above 0 by stepMs and removes the entries that reach 0 or less.
    void Age(int stepMs);

    std::vector<PingListEntry> Copy() const;
    bool At(int index, PingListEntry& out) const;
    size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::vector<PingListEntry> entries_;
    const int entryLifetimeMs_;
    const size_t capacity_;
};

} // namespace comm

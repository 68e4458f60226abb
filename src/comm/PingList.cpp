/*
 * Keeps a bounded list of devices that expire unless they are heard again. Update restores an
 * entry's full lifetime, and Age wears it down and erases what has run out. Readers get copies, so
 * an index is only good until the next Age, which may shift later entries down.
 */
#include "comm/PingList.h"

#include <algorithm>

namespace comm {

PingList::PingList(int entryLifetimeMs, size_t capacity) : entryLifetimeMs_(entryLifetimeMs), capacity_(capacity) {}

bool PingList::Update(const PingListEntry& entry)
{
    if (entry.mac.empty())
        return false;
    std::lock_guard lock(mutex_);
    auto known = std::find_if(entries_.begin(), entries_.end(),
                              [&](const PingListEntry& item) { return item.mac == entry.mac; });
    if (known != entries_.end()) {
        known->ttl = entryLifetimeMs_;
        known->ip = entry.ip;
        known->name = entry.name;
        return true;
    }
    // Tested after the search, so a full list still refreshes the devices it knows.
    if (entries_.size() >= capacity_)
        return false;
    entries_.push_back(entry);
    entries_.back().ttl = entryLifetimeMs_;
    return true;
}

void PingList::Age(int stepMs)
{
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With a step of 400, a ttl of 1000 becomes 600, 200 and then -200, which removes the
        // entry.
        if (it->ttl > 0 && (it->ttl -= stepMs) <= 0)
            it = entries_.erase(it);
        else
            ++it;
    }
}

std::vector<PingListEntry> PingList::Copy() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

bool PingList::At(int index, PingListEntry& out) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= entries_.size())
        return false;
    out = entries_[static_cast<size_t>(index)];
    return true;
}

size_t PingList::Size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace comm

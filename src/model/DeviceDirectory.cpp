/*
 * A hash table with linear probing that is filled once by the constructor and then only searched.
 */
#include "model/DeviceDirectory.h"

namespace model {

DeviceDirectory::DeviceDirectory(std::vector<Entry> entries)
    : entries_(std::move(entries))
{
    std::size_t capacity = 8;
    // At least half of the slots stay free, so every probe in Find ends: 5 entries need 10 slots
    // and get 16. A power of two lets the mask replace a modulo.
    while (capacity < entries_.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t i = start(entries_[e].device, mask_);
        while (slots_[i] != 0)
            i = (i + 1) & mask_;
        slots_[i] = static_cast<uint32_t>(e + 1);
    }
}

std::size_t DeviceDirectory::start(int32_t device, std::size_t mask)
{
    // The detour through uint32_t keeps a negative device from being sign-extended.
    return (std::size_t(uint32_t(device)) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

const DeviceDirectory::Entry* DeviceDirectory::Find(int32_t device) const
{
    for (std::size_t i = start(device, mask_);; i = (i + 1) & mask_) {
        const uint32_t slot = slots_[i];
        if (slot == 0)
            return nullptr;
        const Entry& entry = entries_[slot - 1];
        if (entry.device == device)
            return &entry;
    }
}

} // namespace model

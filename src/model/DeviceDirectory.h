#pragma once

// Where a publication finds a device at the dispatch hub: the device's first object list and its
// subscriber table. Immutable once made; the hub makes a new one whenever a device's list or
// table comes or goes, and retires the old one, so readers use it without a lock inside a
// base::ReadSection.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace model {

class ObjectList;
class SubscriberTable;

class DeviceDirectory {
public:
    struct Entry {
        int32_t device = 0;
        ObjectList* list = nullptr;
        const SubscriberTable* table = nullptr;
    };

    explicit DeviceDirectory(std::vector<Entry> entries);

    // The entry of device, or null when it has neither list nor table.
    const Entry* Find(int32_t device) const;

private:
    static std::size_t start(int32_t device, std::size_t mask);

    std::vector<Entry> entries_;
    // Positions in entries_ + 1, by hash; 0 is free.
    std::vector<uint32_t> slots_;
    std::size_t mask_ = 0;
};

} // namespace model

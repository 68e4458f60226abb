#pragma once

// The subscribers of one device at the dispatch hub: a set per object key, made on the first
// subscription to that key and kept until the table goes, and the set of device-wide
// subscribers.
//
// Threading: publications on any thread find sets without a lock, inside a base::ReadSection;
// the hub changes the table under its own lock and hands everything it replaces to its
// Reclaimer, so a set a reader found stays valid until its section ends.

#include "base/ReadSection.h"
#include "model/SubscriberSet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace model {

class SubscriberTable {
public:
    SubscriberTable();
    SubscriberTable(const SubscriberTable&) = delete;
    SubscriberTable& operator=(const SubscriberTable&) = delete;
    // Deletes the sets; only when no reader can reach the table any more.
    ~SubscriberTable();

    // Reader side. The set of key, or null when nobody ever subscribed to it.
    const SubscriberSet* Find(uint32_t key) const;
    const SubscriberSet& DeviceWide() const { return *deviceWide_.load(std::memory_order_acquire); }
    // Whether any object's own set holds a subscriber: a device without a page or meter on show
    // has none.
    bool HasObjectSubscribers() const { return filledSets_.load(std::memory_order_acquire) > 0; }

    // Writer side, under the hub's lock. Makes set the set of key (or the device-wide set for
    // kAllObjectsKey); the set it replaces goes to reclaimer.
    void Replace(uint32_t key, SubscriberSet set, base::Reclaimer& reclaimer);
    // Object keys with a set, in the order their sets were made.
    const std::vector<uint32_t>& Keys() const { return keys_; }

private:
    struct Slot {
        std::atomic<uint32_t> key;
        std::atomic<const SubscriberSet*> set{nullptr};
    };
    struct Slots {
        explicit Slots(std::size_t capacity);
        std::size_t mask;
        std::unique_ptr<Slot[]> cells;
    };

    static std::size_t start(uint32_t key, std::size_t mask);
    static Slot* findSlot(const Slots& cells, uint32_t key);
    static void insert(Slots& cells, uint32_t key, const SubscriberSet* set);
    void grow(base::Reclaimer& reclaimer);
    // Writer side: the number of object sets that hold an entry changes by change.
    void countFilled(int change);

    std::atomic<Slots*> slots_;
    std::atomic<const SubscriberSet*> deviceWide_;
    std::vector<uint32_t> keys_;
    std::atomic<int> filledSets_{0};
};

} // namespace model

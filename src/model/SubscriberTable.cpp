/*
 * Maps object keys to subscriber sets in an open-addressed hash table that readers search without
 * a lock. A writer publishes a change with one atomic store or exchange, then retires what it
 * replaced. Keys are never removed, so a probe may stop at the first free slot. keys_ lists every
 * occupied slot, and both growing and destruction walk it.
 */
#include "model/SubscriberTable.h"

#include "model/ObjectO.h"

namespace model {

namespace {
// Marks a free slot: the device-wide key never has a slot of its own.
constexpr uint32_t kFree = kAllObjectsKey;
// Capacities must be powers of two, since capacity - 1 serves as the index mask; doubling in grow
// keeps this true.
constexpr std::size_t kFirstCapacity = 16;
} // namespace

// Every key must read as free before the array is published, or probes would not end. Relaxed
// stores suffice because no reader has the array yet.
SubscriberTable::Slots::Slots(std::size_t capacity)
    : mask(capacity - 1)
    , cells(new Slot[capacity])
{
    for (std::size_t i = 0; i < capacity; ++i)
        cells[i].key.store(kFree, std::memory_order_relaxed);
}

// The device-wide set starts empty, not null, because DeviceWide dereferences it unchecked.
SubscriberTable::SubscriberTable()
    : slots_(new Slots(kFirstCapacity))
    , deviceWide_(new SubscriberSet())
{
}

SubscriberTable::~SubscriberTable()
{
    // Slots does not own the sets it points to, so they are deleted through keys_ before the array
    // goes.
    Slots* slots = slots_.load(std::memory_order_relaxed);
    for (uint32_t key : keys_)
        delete findSlot(*slots, key)->set.load(std::memory_order_relaxed);
    delete slots;
    delete deviceWide_.load(std::memory_order_relaxed);
}

std::size_t SubscriberTable::start(uint32_t key, std::size_t mask)
{
    // Fibonacci hashing: object ids and sub-ids both spread over the slots.
    return (std::size_t(key) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

// Ends only because the table always keeps a free slot. The acquire load pairs with the release
// store in insert. Callers must handle kFree themselves, as it would match an unused slot.
SubscriberTable::Slot* SubscriberTable::findSlot(const Slots& slots, uint32_t key)
{
    for (std::size_t i = start(key, slots.mask);; i = (i + 1) & slots.mask) {
        const uint32_t found = slots.cells[i].key.load(std::memory_order_acquire);
        if (found == key)
            return &slots.cells[i];
        if (found == kFree)
            return nullptr;
    }
}

const SubscriberSet* SubscriberTable::Find(uint32_t key) const
{
    if (key == kFree)
        return nullptr;
    const Slot* slot = findSlot(*slots_.load(std::memory_order_acquire), key);
    return slot ? slot->set.load(std::memory_order_acquire) : nullptr;
}

void SubscriberTable::insert(Slots& slots, uint32_t key, const SubscriberSet* set)
{
    std::size_t i = start(key, slots.mask);
    while (slots.cells[i].key.load(std::memory_order_relaxed) != kFree)
        i = (i + 1) & slots.mask;
    // The set first: a reader that finds the key finds its set.
    slots.cells[i].set.store(set, std::memory_order_relaxed);
    slots.cells[i].key.store(key, std::memory_order_release);
}

void SubscriberTable::grow(base::Reclaimer& reclaimer)
{
    // Only the array is retired; the sets move on to the new one. A reader still on the old array
    // finds the sets as they were when copied.
    Slots* old = slots_.load(std::memory_order_relaxed);
    auto bigger = std::make_unique<Slots>((old->mask + 1) * 2);
    for (uint32_t key : keys_)
        insert(*bigger, key, findSlot(*old, key)->set.load(std::memory_order_relaxed));
    slots_.store(bigger.release(), std::memory_order_release);
    reclaimer.Retire(std::unique_ptr<Slots>(old));
}

void SubscriberTable::Replace(uint32_t key, SubscriberSet set, base::Reclaimer& reclaimer)
{
    auto replacement = std::make_unique<const SubscriberSet>(std::move(set));
    if (key == kFree) {
        reclaimer.Retire(std::unique_ptr<const SubscriberSet>(
            deviceWide_.exchange(replacement.release(), std::memory_order_acq_rel)));
        return;
    }
    // The count changes only when a set turns from empty to filled or back: one subscriber to two
    // adds 0, one to none adds -1.
    const int filled = replacement->IsEmpty() ? 0 : 1;
    if (Slot* slot = findSlot(*slots_.load(std::memory_order_relaxed), key)) {
        std::unique_ptr<const SubscriberSet> old(slot->set.exchange(replacement.release(), std::memory_order_acq_rel));
        countFilled(filled - (old->IsEmpty() ? 0 : 1));
        reclaimer.Retire(std::move(old));
        return;
    }
    // At most half full, so that a probe meets a free slot soon.
    if ((keys_.size() + 1) * 2 > slots_.load(std::memory_order_relaxed)->mask + 1)
        grow(reclaimer);
    // slots_ is loaded again because grow may have replaced it. With 16 slots, the eighth key
    // still fits and the ninth doubles the table to 32.
    insert(*slots_.load(std::memory_order_relaxed), key, replacement.release());
    keys_.push_back(key);
    countFilled(filled);
}

void SubscriberTable::countFilled(int change)
{
    // A separate load and store is enough, since only the writer under the hub's lock changes the
    // count.
    if (change != 0)
        filledSets_.store(filledSets_.load(std::memory_order_relaxed) + change, std::memory_order_release);
}

} // namespace model

/*
 * Frees retired objects in batches, once the read sections that might still reach them have ended.
 * Items wait in pending_ until startBatch moves them into a batch together with the sections open
 * at that moment; takeFinished later picks out the batches whose sections have all closed. Both
 * run under mutex_, while the deleters run after it is released, so a slow one holds up no other
 * thread.
 */
#include "base/ReadSection.h"

#include <algorithm>

namespace base {

Reclaimer::~Reclaimer()
{
    std::vector<Item> all = std::move(pending_);
    for (Batch& batch : batches_)
        all.insert(all.end(), batch.items.begin(), batch.items.end());
    free(all);
}

void Reclaimer::retire(Item item)
{
    std::vector<Item> finished;
    {
        std::unique_lock lock(mutex_);
        pending_.push_back(item);
        // The first 63 items only wait; the 64th starts a batch, so one barrier and one scan of
        // the records serve them all.
        if (pending_.size() < kBatch)
            return;
        startBatch(lock);
        finished = takeFinished(lock);
    }
    free(finished);
}

void Reclaimer::Collect()
{
    std::vector<Item> finished;
    {
        std::unique_lock lock(mutex_);
        startBatch(lock);
        finished = takeFinished(lock);
    }
    free(finished);
}

std::size_t Reclaimer::Waiting() const
{
    std::lock_guard lock(mutex_);
    std::size_t waiting = pending_.size();
    for (const Batch& batch : batches_)
        waiting += batch.items.size();
    return waiting;
}

void Reclaimer::startBatch(std::unique_lock<std::mutex>&)
{
    if (pending_.empty())
        return;
    // Must precede the scan: a reader whose odd count the scan misses then sees the items already
    // unlinked.
    HeavyBarrier();
    Batch batch;
    ReaderRegistry::ForEach([&](const ReaderRecord& record) {
        const std::uint64_t section = record.section.load(std::memory_order_acquire);
        if (section & 1)
            batch.openSections.emplace_back(&record, section);
    });
    batch.items = std::move(pending_);
    pending_.clear();
    batches_.push_back(std::move(batch));
}

std::vector<Reclaimer::Item> Reclaimer::takeFinished(std::unique_lock<std::mutex>&)
{
    std::vector<Item> finished;
    const auto closed = [](const Batch& batch) {
        return std::all_of(batch.openSections.begin(), batch.openSections.end(), [](const auto& open) {
            // Any change means the noted section has closed: 5 becomes 6 on leaving, and 7 belongs
            // to a later section.
            return open.first->section.load(std::memory_order_acquire) != open.second;
        });
    };
    std::erase_if(batches_, [&](Batch& batch) {
        if (!closed(batch))
            return false;
        finished.insert(finished.end(), batch.items.begin(), batch.items.end());
        return true;
    });
    return finished;
}

void Reclaimer::free(std::vector<Item>& items)
{
    for (const Item& item : items)
        item.free(item.object);
    items.clear();
}

} // namespace base

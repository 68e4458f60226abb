#pragma once

// Read sections and deferred freeing: data that readers reach through atomic pointers, without a
// lock, is unlinked by a writer and handed to a Reclaimer, which frees it once every read section
// that was open when it was unlinked has closed. A reader never waits and never writes shared
// memory; a writer never waits for readers (what a long section still may see stays allocated
// until it ends).
//
// Threading: a ReadSection lives on one thread; sections nest. Any thread may retire and collect;
// a Reclaimer's destructor frees everything left and must run when no reader can reach it.

#include "base/ReaderRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

class ReadSection {
public:
    ReadSection()
        : record_(ReaderRegistry::ThisThread())
    {
        if (record_.sectionDepth++ == 0) {
            record_.section.store(record_.section.load(std::memory_order_relaxed) + 1, std::memory_order_release);
            LightBarrier();
        }
    }
    ~ReadSection()
    {
        if (--record_.sectionDepth == 0)
            record_.section.store(record_.section.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    ReadSection(const ReadSection&) = delete;
    ReadSection& operator=(const ReadSection&) = delete;

private:
    ReaderRecord& record_;
};

class Reclaimer {
public:
    // Retired items are gathered until this many wait, then their grace period starts.
    static constexpr std::size_t kBatch = 64;

    Reclaimer() = default;
    Reclaimer(const Reclaimer&) = delete;
    Reclaimer& operator=(const Reclaimer&) = delete;
    ~Reclaimer();

    // Takes what the caller has just unlinked; freed once no section open now can still see it.
    template <typename T>
    void Retire(std::unique_ptr<T> item)
    {
        retire(Item{const_cast<std::remove_cv_t<T>*>(item.release()), [](void* p) { delete static_cast<T*>(p); }});
    }
    template <typename T>
    void Retire(std::shared_ptr<T> item)
    {
        Retire(std::make_unique<std::shared_ptr<T>>(std::move(item)));
    }
    // Starts the grace period of everything retired so far, and frees what is past its own.
    void Collect();
    // Items retired and not yet freed.
    std::size_t Waiting() const;

private:
    struct Item {
        void* object;
        void (*free)(void*);
    };
    struct Batch {
        std::vector<std::pair<const ReaderRecord*, std::uint64_t>> openSections;
        std::vector<Item> items;
    };

    void retire(Item item);
    void startBatch(std::unique_lock<std::mutex>& lock);
    std::vector<Item> takeFinished(std::unique_lock<std::mutex>& lock);
    static void free(std::vector<Item>& items);

    mutable std::mutex mutex_;
    std::vector<Item> pending_;
    std::vector<Batch> batches_;
};

} // namespace base

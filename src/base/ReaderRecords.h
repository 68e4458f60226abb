#pragma once

// Per-thread records through which threads that read shared data without taking a lock tell the
// others what they may be using: whether they are inside a read section (ReadSection.h), and
// which weak-pointer targets they have pinned (WeakPtr.h). A reader stores only into its own
// record, with a compiler barrier and no fence (LightBarrier); a thread about to free or destroy
// what readers may see first changes the shared data, then calls HeavyBarrier, and then scans the
// records. After HeavyBarrier every record shows what its thread stored before it, and every read
// that thread makes afterwards sees what was changed before the barrier: so a reader is either
// seen in the scan or cannot reach what was changed. Where the system offers no process-wide
// barrier, both sides use full fences instead.
//
// Threading: a record belongs to one thread at a time (taken on first use, given back when the
// thread ends); any thread may scan all records.

#include <atomic>
#include <cstdint>

namespace base {

class ReaderRecord {
public:
    static constexpr int kPinSlots = 32;

    // Counts up at every entry into and exit from the outermost read section: odd inside one.
    std::atomic<std::uint64_t> section{0};
    // The targets pinned now, in slots [0, pinCount).
    std::atomic<int> pinCount{0};
    std::atomic<const void*> pins[kPinSlots] = {};

    // Used by the owning thread only.
    int sectionDepth = 0;

private:
    friend class ReaderRegistry;
    std::atomic<bool> taken_{false};
    std::atomic<ReaderRecord*> next_{nullptr};
};

// The records of all threads: never freed, reused by later threads.
class ReaderRegistry {
public:
    // The record of the calling thread.
    static ReaderRecord& ThisThread()
    {
        ReaderRecord* record = current_;
        return record ? *record : takeForThisThread();
    }

    // Calls fn(const ReaderRecord&) for every record, those of no thread included.
    template <typename Fn>
    static void ForEach(Fn&& fn)
    {
        for (const ReaderRecord* record = first().load(std::memory_order_acquire); record;
             record = record->next_.load(std::memory_order_acquire))
            fn(*record);
    }

private:
    friend class ReaderRecordHolder;
    static std::atomic<ReaderRecord*>& first();
    static ReaderRecord& takeForThisThread();
    static ReaderRecord& take();
    static void give(ReaderRecord& record);

    static inline thread_local ReaderRecord* current_ = nullptr;
};

// Whether the process-wide barrier is available (decided once, before any thread takes a record).
bool HasProcessBarrier();

namespace detail {
// Set once the process-wide barrier is registered; until then readers fence as writers do.
inline std::atomic<bool> g_processBarrier{false};

// A full memory fence. ThreadSanitizer does not take fences: there a locked exchange, which is
// one on the processors it runs on, stands in.
inline void FullFence()
{
#if defined(__SANITIZE_THREAD__)
    static thread_local std::atomic<int> scratch{0};
    scratch.exchange(0, std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}
} // namespace detail

// Reader side: after a store into the own record, before reading what it protects.
inline void LightBarrier()
{
    if (detail::g_processBarrier.load(std::memory_order_relaxed))
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        detail::FullFence();
}

// Writer side: after changing shared data, before scanning the records.
void HeavyBarrier();

} // namespace base

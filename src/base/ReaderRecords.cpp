/*
 * Keeps a process-wide list of reader records and supplies the barrier that writers issue before
 * scanning it. A thread's first use claims a free record or pushes a new one, and t_holder gives
 * it back when the thread ends. Whether membarrier can be used is settled once and published in
 * g_processBarrier, which also selects the fence on the reader side.
 */
#include "base/ReaderRecords.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace base {

namespace {

long Membarrier(int command) { return syscall(__NR_membarrier, command, 0, 0); }

bool RegisterProcessBarrier()
{
    // The query returns a bit mask of supported commands, or a negative value on failure.
    const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
    if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
        return false;
    // The kernel refuses the private expedited command to a process that has not registered for
    // it.
    return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}

} // namespace

bool HasProcessBarrier()
{
    static const bool available = [] {
        const bool registered = RegisterProcessBarrier();
        detail::g_processBarrier.store(registered, std::memory_order_relaxed);
        return registered;
    }();
    return available;
}

void HeavyBarrier()
{
    detail::FullFence();
    if (HasProcessBarrier())
        Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}

// Gives the thread's record back when the thread ends.
class ReaderRecordHolder {
public:
    ~ReaderRecordHolder()
    {
        if (record)
            ReaderRegistry::give(*record);
        // Without this, code running later in the thread's exit could still write to a record that
        // another thread has since taken.
        ReaderRegistry::current_ = nullptr;
    }
    ReaderRecord* record = nullptr;
};

namespace {
thread_local ReaderRecordHolder t_holder;
} // namespace

std::atomic<ReaderRecord*>& ReaderRegistry::first()
{
    static std::atomic<ReaderRecord*> head{nullptr};
    return head;
}

ReaderRecord& ReaderRegistry::takeForThisThread()
{
    HasProcessBarrier(); // decided before this thread reads anything through its record
    ReaderRecord& record = take();
    t_holder.record = &record;
    current_ = &record;
    return record;
}

ReaderRecord& ReaderRegistry::take()
{
    for (ReaderRecord* record = first().load(std::memory_order_acquire); record;
         record = record->next_.load(std::memory_order_acquire)) {
        bool expected = false;
        // The plain load passes over taken records cheaply; the exchange decides when two threads
        // want the same one. Its acquire pairs with the release in give, so the new owner sees the
        // last owner's writes.
        if (!record->taken_.load(std::memory_order_relaxed)
            && record->taken_.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return *record;
    }
    // Records live as long as the process: scanners walk them without a lock.
    auto* record = new ReaderRecord;
    record->taken_.store(true, std::memory_order_relaxed);
    ReaderRecord* head = first().load(std::memory_order_relaxed);
    // A failed exchange reloads head, so next_ is set again before each attempt.
    do
        record->next_.store(head, std::memory_order_relaxed);
    while (!first().compare_exchange_weak(head, record, std::memory_order_release, std::memory_order_relaxed));
    return *record;
}

void ReaderRegistry::give(ReaderRecord& record)
{
    record.taken_.store(false, std::memory_order_release);
}

} // namespace base

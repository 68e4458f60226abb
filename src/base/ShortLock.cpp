/*
 * Waits for a contended lock by polling its owner: 64 rounds of spinning, 64 of yielding, then
 * sleeping.
 */
#include "base/ShortLock.h"

#include <chrono>
#include <thread>

namespace base {

void ShortLock::lockContended(const void* self)
{
    for (int round = 0;; ++round) {
        // Set anew each round, since a failed exchange overwrites it with the owner it found.
        const void* free = nullptr;
        if (owner_.load(std::memory_order_relaxed) == nullptr
            && owner_.compare_exchange_weak(free, self, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (round < 64)
            continue;
        if (round < 128)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(round < 1024 ? 20 : 200));
    }
}

} // namespace base

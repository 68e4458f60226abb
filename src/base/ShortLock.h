#pragma once

// A recursive lock for short critical sections (copying a parameter's values in or out): taken
// and released without contention it costs one compare-exchange and one store. A thread that
// finds it taken spins a little, then yields, then sleeps in short steps, so it suits sections
// that are short or rarely contended; a long holder only delays the others.
// Threading: any thread; the holder may take it again and must release it as often.

#include <atomic>

namespace base {

class ShortLock {
public:
    ShortLock() = default;
    ShortLock(const ShortLock&) = delete;
    ShortLock& operator=(const ShortLock&) = delete;

    void lock()
    {
        const void* self = threadToken();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        const void* free = nullptr;
        if (!owner_.compare_exchange_strong(free, self, std::memory_order_acquire, std::memory_order_relaxed))
            lockContended(self);
        depth_ = 1;
    }

    bool try_lock()
    {
        const void* self = threadToken();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        const void* free = nullptr;
        if (!owner_.compare_exchange_strong(free, self, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        depth_ = 1;
        return true;
    }

    void unlock()
    {
        if (--depth_ == 0)
            owner_.store(nullptr, std::memory_order_release);
    }

private:
    // An address that is unique to the calling thread while it lives.
    static const void* threadToken()
    {
        static thread_local const char token = 0;
        return &token;
    }
    void lockContended(const void* self);

    std::atomic<const void*> owner_{nullptr};
    int depth_ = 0; // touched by the holder only
};

} // namespace base

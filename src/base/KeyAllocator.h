#pragma once

// Hands out 32-bit keys that are never 0 or -1 (both reserved by their users). Keys count up
// from the first one and wrap around; a caller may pass a test that rejects keys still in use.
// Thread-safe: any thread may call Next.

#include <cstdint>
#include <functional>
#include <mutex>

namespace base {

class KeyAllocator {
public:
    explicit KeyAllocator(int32_t first = 1);

    // The next free key. isTaken, when given, is asked for every candidate; it must not run
    // out of keys (fewer than 2^32 - 2 keys in use).
    int32_t Next(const std::function<bool(int32_t)>& isTaken = {});

    static bool IsReserved(int32_t key) { return key == 0 || key == -1; }

private:
    std::mutex mutex_;
    uint32_t next_;
};

} // namespace base

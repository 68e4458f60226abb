#pragma once

// A device's retry budget: the automatic reconnect attempts left to it, written from any thread.

#include <atomic>

namespace device {

// Spends one retry of the budget; false (and nothing spent) when none is left.
inline bool TakeRetry(std::atomic<int>& retriesLeft)
{
    int left = retriesLeft.load();
    while (left > 0 && !retriesLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace device

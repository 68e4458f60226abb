/*
 * Drops, on the applying thread only, publications of stored keys that Applying did not announce.
 */
#include "device/StoredValueGuard.h"

namespace device {

StoredValueGuard::Scope StoredValueGuard::Begin(const std::vector<uint32_t>& keys)
{
    keys_.clear();
    keys_.insert(keys.begin(), keys.end());
    pending_.reset();
    // Other threads compare just this id and return, so they do not read the unlocked keys.
    thread_.store(std::this_thread::get_id(), std::memory_order_release);
    return Scope(*this);
}

bool StoredValueGuard::Admit(uint32_t key)
{
    if (thread_.load(std::memory_order_acquire) != std::this_thread::get_id())
        return true;
    // One announcement admits one publication.
    if (pending_ == key) {
        pending_.reset();
        return true;
    }
    return keys_.count(key) == 0;
}

void StoredValueGuard::End()
{
    thread_.store(std::thread::id(), std::memory_order_release);
    keys_.clear();
    pending_.reset();
}

} // namespace device

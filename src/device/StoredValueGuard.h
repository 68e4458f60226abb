#pragma once

// While a handler publishes the values of a stored parameter list (a device's entry of a system
// file, a preset of the library), the rules that run on each value (level conversions,
// amplifier values, channel links) must not overwrite another value of the same list: the file
// holds each of them as the user left it. The guard knows the stored keys and lets through the publication that applies each
// of them; a rule's publication of another stored key is dropped. Keys outside the list are
// derived as usual.
// Threading: Begin, the scope's end and Applying on the thread that applies the list; Admit on
// any thread (publications of other threads are never held back).

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace device {

class StoredValueGuard {
public:
    // Ends the apply when it goes out of scope.
    class Scope {
    public:
        explicit Scope(StoredValueGuard& guard) : guard_(&guard) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { guard_->End(); }

    private:
        StoredValueGuard* guard_;
    };

    // Starts applying a list that holds keys, on the calling thread.
    [[nodiscard]] Scope Begin(const std::vector<uint32_t>& keys);
    // The next publication of key is the apply's own.
    void Applying(uint32_t key) { pending_ = key; }
    // Whether a publication of key may go ahead.
    bool Admit(uint32_t key);

private:
    void End();

    std::atomic<std::thread::id> thread_{};
    std::unordered_set<uint32_t> keys_;
    std::optional<uint32_t> pending_;
};

} // namespace device

#pragma once

// The last value published for each display object derived from a device's live status, so that
// a decoded value the widgets already show is not published again: most status bits and readings
// stay the same from one refresh to the next while the levels move.
// Threading: any thread; one lock of its own. Forget of an object that was never taken (most
// device answers) costs one look at a filter, without the lock.

#include "model/KeyedValue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace models {

class ChangedValues {
public:
    // True, and the value remembered, when the object has no remembered value or another one.
    bool Take(model::Obj key, int value);
    // Keeps, in order, the values that Take would take, each remembered.
    std::vector<model::KeyedValue> TakeChanged(const std::vector<model::KeyedValue>& values);
    // Forgets the object's value: its next one is published again (another road, a device's
    // answer, has set what the widgets show).
    void Forget(model::Obj key);
    // Forgets every value: the next of each is published again.
    void Clear();
    // The objects whose values are remembered, in no particular order.
    std::vector<model::Obj> Keys();

private:
    // One bit per group of keys: set once a key of the group is remembered, cleared by Clear.
    class KeyFilter {
    public:
        void Add(uint32_t key);
        bool MayHold(uint32_t key) const;
        void Clear();

    private:
        static constexpr std::size_t kWords = 8;
        static std::pair<std::size_t, uint64_t> slotOf(uint32_t key);
        std::array<std::atomic<uint64_t>, kWords> words_{};
    };

    bool takeLocked(model::Obj key, int value);

    std::mutex lock_;
    std::unordered_map<uint32_t, int> last_;
    KeyFilter taken_;
};

} // namespace models

#pragma once

// An insertion-ordered map that allows several entries under one key: a vector of keys and
// values with a hash index over the keys. Iteration follows the order of adding; Find returns
// the first entry added under a key. Unlink hides an entry from lookups while it keeps its
// place (and its index) until Sweep removes every hidden entry.
// Keys are integers; the index is an open-addressing table, so a lookup costs a multiply and a
// probe or two.
// Not thread-safe: the owner guards concurrent use.

#include <cassert>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

template <typename K, typename V>
class OrderedMultiMap {
    static_assert(std::is_integral_v<K>, "keys are integers");

public:
    using iterator = typename std::vector<V>::iterator;
    using const_iterator = typename std::vector<V>::const_iterator;

    int GetCount() const { return static_cast<int>(values_.size()); }
    bool IsEmpty() const { return values_.empty(); }

    V& Add(const K& key, V value)
    {
        const int position = GetCount();
        keys_.push_back(key);
        values_.push_back(std::move(value));
        next_.push_back(-1);
        unlinked_.push_back(false);
        link(position);
        return values_.back();
    }

    // The first entry under key that is not unlinked, or -1.
    int Find(const K& key) const
    {
        const Slot* slot = findSlot(key);
        if (!slot)
            return -1;
        return unlinkedCount_ == 0 ? slot->first : firstLinked(slot->first);
    }

    // The next entry after position with the same key that is not unlinked, or -1.
    int FindNext(int position) const { return firstLinked(next_[checked(position)]); }

    V* FindPtr(const K& key)
    {
        const int position = Find(key);
        return position < 0 ? nullptr : &values_[position];
    }
    const V* FindPtr(const K& key) const
    {
        const int position = Find(key);
        return position < 0 ? nullptr : &values_[position];
    }

    const K& GetKey(int position) const { return keys_[checked(position)]; }
    V& operator[](int position) { return values_[checked(position)]; }
    const V& operator[](int position) const { return values_[checked(position)]; }

    // Replaces the value at position; key and position stay.
    void Set(int position, V value) { values_[checked(position)] = std::move(value); }

    void Unlink(int position)
    {
        if (!unlinked_[checked(position)]) {
            unlinked_[position] = true;
            ++unlinkedCount_;
        }
    }
    bool IsUnlinked(int position) const { return unlinked_[checked(position)]; }
    bool HasUnlinked() const { return unlinkedCount_ > 0; }

    // Removes every unlinked entry; the others keep their order.
    void Sweep()
    {
        removeIf([this](int i) { return unlinked_[i]; });
    }

    void Remove(int position)
    {
        checked(position);
        keys_.erase(keys_.begin() + position);
        values_.erase(values_.begin() + position);
        unlinked_.erase(unlinked_.begin() + position);
        reindex();
    }

    // Removes every entry under key, unlinked ones included; returns how many went.
    int RemoveKey(const K& key)
    {
        if (!findSlot(key))
            return 0;
        const int before = GetCount();
        removeIf([this, &key](int i) { return keys_[i] == key; });
        return before - GetCount();
    }

    void Clear()
    {
        keys_.clear();
        values_.clear();
        next_.clear();
        unlinked_.clear();
        unlinkedCount_ = 0;
        slots_.clear();
        used_ = 0;
    }

    void Reserve(int count)
    {
        keys_.reserve(count);
        values_.reserve(count);
        next_.reserve(count);
        unlinked_.reserve(count);
        if (slots_.size() < std::size_t(count) * 2)
            resize(std::size_t(count) * 2);
    }

    iterator begin() { return values_.begin(); }
    iterator end() { return values_.end(); }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }

private:
    // One slot per distinct key: the key itself, so that a lookup reads the slot alone, and the
    // first and last entries under it.
    struct Slot {
        K key{};
        int first = -1; // -1: free
        int last = -1;
    };

    int checked(int position) const
    {
        assert(position >= 0 && position < GetCount());
        return position;
    }

    int firstLinked(int position) const
    {
        while (position >= 0 && unlinked_[position])
            position = next_[position];
        return position;
    }

    static std::size_t mix(const K& key)
    {
        std::uint64_t x = static_cast<std::uint64_t>(key);
        x ^= x >> 32;
        return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) >> 32);
    }

    const Slot* findSlot(const K& key) const
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.first < 0)
                return nullptr;
            if (slot.key == key)
                return &slot;
        }
    }

    Slot* findSlot(const K& key) { return const_cast<Slot*>(std::as_const(*this).findSlot(key)); }

    Slot& freeSlotFor(const K& key)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = mix(key) & mask;
        while (slots_[i].first >= 0)
            i = (i + 1) & mask;
        return slots_[i];
    }

    // At least `wanted` slots, a power of two; every key entered again.
    void resize(std::size_t wanted)
    {
        std::size_t size = 16;
        while (size < wanted)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.first >= 0)
                freeSlotFor(slot.key) = slot;
    }

    void link(int position)
    {
        if (Slot* slot = findSlot(keys_[position])) {
            next_[slot->last] = position;
            slot->last = position;
            return;
        }
        // At most half full, so that a probe meets a free slot soon.
        if ((used_ + 1) * 2 > slots_.size())
            resize((used_ + 1) * 2);
        freeSlotFor(keys_[position]) = Slot{keys_[position], position, position};
        ++used_;
    }

    template <typename Pred>
    void removeIf(Pred shouldRemove)
    {
        int kept = 0;
        for (int i = 0; i < GetCount(); ++i) {
            if (shouldRemove(i))
                continue;
            if (kept != i) {
                keys_[kept] = std::move(keys_[i]);
                values_[kept] = std::move(values_[i]);
                unlinked_[kept] = unlinked_[i];
            }
            ++kept;
        }
        keys_.erase(keys_.begin() + kept, keys_.end());
        values_.erase(values_.begin() + kept, values_.end());
        unlinked_.resize(kept);
        reindex();
    }

    void reindex()
    {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        used_ = 0;
        unlinkedCount_ = static_cast<int>(std::count(unlinked_.begin(), unlinked_.end(), true));
        next_.assign(keys_.size(), -1);
        for (int i = 0; i < GetCount(); ++i)
            link(i);
    }

    std::vector<K> keys_;
    std::vector<V> values_;
    std::vector<int> next_;
    std::vector<bool> unlinked_;
    int unlinkedCount_ = 0;
    std::vector<Slot> slots_; // by hash of the key
    std::size_t used_ = 0;
};

} // namespace base

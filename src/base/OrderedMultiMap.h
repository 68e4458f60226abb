#pragma once

// An insertion-ordered map that allows several entries under one key: a vector of keys and
// values with a hash index over the keys. Iteration follows the order of adding; Find returns
// the first entry added under a key. Unlink hides an entry from lookups while it keeps its
// place (and its index) until Sweep removes every hidden entry.
// Not thread-safe: the owner guards concurrent use.

#include <cassert>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace base {

template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMultiMap {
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
        auto chain = index_.find(key);
        if (chain == index_.end())
            return -1;
        return firstLinked(chain->second.first);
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

    void Unlink(int position) { unlinked_[checked(position)] = true; }
    bool IsUnlinked(int position) const { return unlinked_[checked(position)]; }
    bool HasUnlinked() const
    {
        for (bool hidden : unlinked_)
            if (hidden)
                return true;
        return false;
    }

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
        if (index_.find(key) == index_.end())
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
        index_.clear();
    }

    void Reserve(int count)
    {
        keys_.reserve(count);
        values_.reserve(count);
        next_.reserve(count);
        unlinked_.reserve(count);
        index_.reserve(count);
    }

    iterator begin() { return values_.begin(); }
    iterator end() { return values_.end(); }
    const_iterator begin() const { return values_.begin(); }
    const_iterator end() const { return values_.end(); }

private:
    struct Chain {
        int first;
        int last;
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

    void link(int position)
    {
        auto [chain, added] = index_.try_emplace(keys_[position], Chain{position, position});
        if (!added) {
            next_[chain->second.last] = position;
            chain->second.last = position;
        }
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
        index_.clear();
        next_.assign(keys_.size(), -1);
        for (int i = 0; i < GetCount(); ++i)
            link(i);
    }

    std::vector<K> keys_;
    std::vector<V> values_;
    std::vector<int> next_;
    std::vector<bool> unlinked_;
    std::unordered_map<K, Chain, Hash> index_;
};

} // namespace base

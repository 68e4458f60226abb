/*
 * Remembers one value per object key and lets a new one through when it differs. Take and
 * TakeChanged share takeLocked, which needs lock_ held. The bit filter beside the map may say yes
 * for a key that was not taken, which costs Forget only a lock and an empty erase.
 */
#include "models/ChangedValues.h"

namespace models {

bool ChangedValues::Take(model::Obj key, int value)
{
    std::lock_guard guard(lock_);
    return takeLocked(key, value);
}

std::vector<model::KeyedValue> ChangedValues::TakeChanged(const std::vector<model::KeyedValue>& values)
{
    std::vector<model::KeyedValue> changed;
    std::lock_guard guard(lock_);
    for (const model::KeyedValue& value : values)
        if (takeLocked(value.key, value.value))
            changed.push_back(value);
    return changed;
}

bool ChangedValues::takeLocked(model::Obj key, int value)
{
    const auto [slot, added] = last_.try_emplace(key.Key(), value);
    // A key that is already in the map has its filter bit set, so a changed value needs no second
    // Add.
    if (added) {
        taken_.Add(key.Key());
        return true;
    }
    if (slot->second == value)
        return false;
    slot->second = value;
    return true;
}

void ChangedValues::Forget(model::Obj key)
{
    if (!taken_.MayHold(key.Key()))
        return;
    std::lock_guard guard(lock_);
    // The filter bit stays set, since other keys may share it.
    last_.erase(key.Key());
}

std::vector<model::Obj> ChangedValues::Keys()
{
    std::lock_guard guard(lock_);
    std::vector<model::Obj> keys;
    keys.reserve(last_.size());
    // A key holds the id in its low 16 bits and the sub-id above them.
    for (const auto& [key, value] : last_)
        keys.push_back(model::Obj(uint16_t(key & 0xFFFF), uint16_t(key >> 16)));
    return keys;
}

void ChangedValues::Clear()
{
    std::lock_guard guard(lock_);
    last_.clear();
    taken_.Clear();
}

std::pair<std::size_t, uint64_t> ChangedValues::KeyFilter::slotOf(uint32_t key)
{
    // The top bits of a multiplicative hash spread neighbouring ids and sub-ids over the words.
    const uint32_t hash = key * 0x9E3779B1u;
    // Key 1 hashes to 0x9E3779B1, whose top nine bits are 316: word 4, bit 60.
    const std::size_t bit = hash >> (32 - 9); // 512 bits
    return {bit / 64, uint64_t{1} << (bit % 64)};
}

void ChangedValues::KeyFilter::Add(uint32_t key)
{
    const auto [word, mask] = slotOf(key);
    words_[word].fetch_or(mask, std::memory_order_relaxed);
}

bool ChangedValues::KeyFilter::MayHold(uint32_t key) const
{
    const auto [word, mask] = slotOf(key);
    return (words_[word].load(std::memory_order_relaxed) & mask) != 0;
}

void ChangedValues::KeyFilter::Clear()
{
    for (auto& word : words_)
        word.store(0, std::memory_order_relaxed);
}

} // namespace models

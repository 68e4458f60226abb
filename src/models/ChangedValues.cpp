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
    if (added)
        return true;
    if (slot->second == value)
        return false;
    slot->second = value;
    return true;
}

void ChangedValues::Forget(model::Obj key)
{
    std::lock_guard guard(lock_);
    last_.erase(key.Key());
}

void ChangedValues::Clear()
{
    std::lock_guard guard(lock_);
    last_.clear();
}

} // namespace models

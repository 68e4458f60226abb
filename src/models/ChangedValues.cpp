#include "models/ChangedValues.h"

namespace models {

bool ChangedValues::Take(model::Obj key, int value)
{
    std::lock_guard guard(lock_);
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

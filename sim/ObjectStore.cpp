/*
 * Keeps a device's objects in a hash map under one mutex, keyed by id and sid together; Put
 * creates or replaces a whole object, while Write changes just the value of one already there.
 */
#include "sim/ObjectStore.h"

namespace sim {

void ObjectStore::Put(const SimObject& object)
{
    std::lock_guard guard(lock_);
    objects_[SimObjectKey(object.id, object.sid)] = object;
}

std::optional<SimObject> ObjectStore::Read(std::uint16_t id, std::uint16_t sid) const
{
    std::lock_guard guard(lock_);
    const auto found = objects_.find(SimObjectKey(id, sid));
    if (found == objects_.end())
        return std::nullopt;
    // Returns a copy, so the caller can use it after the lock is released.
    return found->second;
}

ObjectStore::WriteResult ObjectStore::Write(std::uint16_t id, std::uint16_t sid, int elementType,
                                            const std::uint8_t* payload, std::size_t size)
{
    std::lock_guard guard(lock_);
    const auto found = objects_.find(SimObjectKey(id, sid));
    if (found == objects_.end())
        return NoSuchObject;
    if (found->second.elementType != elementType)
        return WrongType;
    found->second.value.assign(payload, payload + size);
    return Written;
}

std::size_t ObjectStore::Size() const
{
    std::lock_guard guard(lock_);
    return objects_.size();
}

} // namespace sim

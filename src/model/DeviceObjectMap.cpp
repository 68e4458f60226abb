/*
 * Owns object lists through pointers in an ordered multimap and adds deep copying, lookup and a
 * text dump to it. Both forms of Add end in the one taking a pointer.
 */
#include "model/DeviceObjectMap.h"

#include "base/Log.h"

#include <utility>

namespace model {

DeviceObjectMap::DeviceObjectMap(const DeviceObjectMap& other)
    : version(other.version)
    , comment(other.comment)
    , title(other.title)
    , intern_version(other.intern_version)
{
    for (int i = 0; i < other.GetCount(); ++i)
        Add(other.GetKey(i), std::make_unique<ObjectList>(other[i]));
}

DeviceObjectMap& DeviceObjectMap::operator=(const DeviceObjectMap& other)
{
    // The copy is complete before anything here is replaced, so an exception while copying leaves
    // this map as it was.
    if (this != &other)
        *this = DeviceObjectMap(other);
    return *this;
}

DeviceObjectMap::~DeviceObjectMap() = default;

ObjectList* DeviceObjectMap::FindList(uint32_t key)
{
    return const_cast<ObjectList*>(std::as_const(*this).FindList(key));
}

const ObjectList* DeviceObjectMap::FindList(uint32_t key) const
{
    auto* found = lists_.FindPtr(key);
    return found ? found->get() : nullptr;
}

ObjectList& DeviceObjectMap::Add(uint32_t key, std::unique_ptr<ObjectList> list)
{
    // The reference is to the list on the heap, not to the map's slot, so it survives the moving
    // of slots when more lists are added.
    return *lists_.Add(key, std::move(list));
}

ObjectList& DeviceObjectMap::Add(uint32_t key, ObjectList list)
{
    return Add(key, std::make_unique<ObjectList>(std::move(list)));
}

std::string DeviceObjectMap::Dump() const
{
    std::string out = base::LogText("DeviceObjectMap: \n", "Count: ", GetCount(), "\n");
    for (int i = 0; i < GetCount(); ++i)
        out += base::LogText("[", i, "] = ", GetKey(i), (*this)[i].Dump(true));
    return out;
}

} // namespace model

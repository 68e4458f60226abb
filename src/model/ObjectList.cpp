/*
 * Keeps the objects of a list in an ordered multimap and implements copying, moving, merging and
 * selecting on top of it. Copies clone each object while holding the value lock of the source;
 * moves take over the pointers without locking, so no other thread may be using either list then.
 */
#include "model/ObjectList.h"

#include "base/Log.h"

#include <utility>

namespace model {

std::string listinfo::Dump() const
{
    return base::LogText("ListInfo:\n", " name: ", name, " type: ", static_cast<uint32_t>(type),
                         " swver: ", swver, " hwver: ", hwver, " guityp: ", guityp,
                         " usermode: ", usermode, " uid: ", uid, " version: ", version,
                         " author: ", author, " comment: ", comment, " name: ", listname, "\n");
}

ObjectList::ObjectList() { type = -1; }

ObjectList::ObjectList(const ObjectList& other)
    : listinfo(other)
{
    const auto lock = other.LockValues();
    copyObjectsFrom(other);
}

ObjectList& ObjectList::operator=(const ObjectList& other)
{
    if (this != &other) {
        listinfo::operator=(other);
        // Taking both locks in one step avoids a deadlock when two threads assign two lists to
        // each other.
        std::scoped_lock lock(valuesMutex_, other.valuesMutex_);
        objects_.Clear();
        copyObjectsFrom(other);
    }
    return *this;
}

ObjectList::ObjectList(ObjectList&& other) noexcept
    : listinfo(other)
    , objects_(std::move(other.objects_))
{
    // Leaves the source an empty list, whatever state the map's own move gives it. Its head stays
    // filled, because listinfo is copied.
    other.objects_.Clear();
}

ObjectList& ObjectList::operator=(ObjectList&& other) noexcept
{
    if (this != &other) {
        listinfo::operator=(other);
        objects_ = std::move(other.objects_);
        other.objects_.Clear();
    }
    return *this;
}

ObjectList::~ObjectList() = default;

void ObjectList::copyObjectsFrom(const ObjectList& other)
{
    // The caller holds the lock of other. Keys are taken from the map, since an object may have
    // been added under a key other than its own.
    objects_.Reserve(other.GetCount());
    for (int i = 0; i < other.GetCount(); ++i)
        objects_.Add(other.GetKey(i), other[i].Clone());
}

ObjectO* ObjectList::FindObject(uint32_t key)
{
    return const_cast<ObjectO*>(std::as_const(*this).FindObject(key));
}

const ObjectO* ObjectList::FindObject(uint32_t key) const
{
    auto* found = objects_.FindPtr(key);
    return found ? found->get() : nullptr;
}

ObjectO& ObjectList::Add(uint32_t key, std::unique_ptr<ObjectO> object)
{
    return *objects_.Add(key, std::move(object));
}

ObjectO& ObjectList::Add(std::unique_ptr<ObjectO> object)
{
    // Read before the move: within a single call the pointer might already be moved from when Key
    // is called.
    const uint32_t key = object->Key();
    return Add(key, std::move(object));
}

void ObjectList::Set(int position, std::unique_ptr<ObjectO> object)
{
    objects_.Set(position, std::move(object));
}

std::string ObjectList::Dump(bool withObjects) const
{
    std::string out = "ObjectList: " + listinfo::Dump();
    out += base::LogText("has elements: ", GetCount(), "\n");
    if (withObjects)
        for (const ObjectO& object : *this)
            out += object.Dump();
    return out + "\n";
}

ObjectList& ObjectList::Merge(const ObjectList& other)
{
    // If other holds a key twice, the second clone replaces the first, so one object remains for
    // it.
    for (int i = 0; i < other.GetCount(); ++i) {
        auto clone = other[i].Clone();
        const uint32_t key = other.GetKey(i);
        const int existing = Find(key);
        if (existing >= 0)
            Set(existing, std::move(clone));
        else
            Add(key, std::move(clone));
    }
    return *this;
}

void ObjectList::SetDirty(int mask, int value)
{
    for (ObjectO& object : *this)
        if (object.HasAny(static_cast<uint32_t>(mask)))
            object.SetFlag(ObjectFlag::dirty, value != 0);
}

std::vector<ObjectO*> ObjectList::Select(int mask, int value, int test)
{
    // With mask 6, test 3 and value 1, a word of 5 is selected (5 & 6 is 4, 5 & 3 is 1) but 7 is
    // not (7 & 3 is 3). The pointers hold until their objects are removed or replaced.
    std::vector<ObjectO*> selected;
    for (const auto& object : objects_) {
        const uint32_t word = object->flags;
        if ((word & static_cast<uint32_t>(mask)) != 0
            && (word & static_cast<uint32_t>(test)) == static_cast<uint32_t>(value))
            selected.push_back(object.get());
    }
    return selected;
}

} // namespace model

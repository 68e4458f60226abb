#pragma once

// All parameter objects of one device type or one device, keyed by object key, in the order
// they were added, with the description head (listinfo).
// Threading: the objects and the head are changed by one thread at a time (the owner's rule).
// The values inside the objects of a list that several threads share (a device list in the
// dispatch hub) are read and written only while LockValues is held; copying a list takes it.

#include "base/OrderedMultiMap.h"
#include "base/ShortLock.h"
#include "model/ObjectT.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace model {

// The head of an object list: which device type and description it belongs to.
class listinfo {
public:
    listinfo() = default;
    listinfo(const listinfo&) = default;
    listinfo& operator=(const listinfo&) = default;
    virtual ~listinfo() = default;

    virtual std::string Dump() const;

    int32_t type = 0;
    std::string name;
    std::string swver;
    std::string hwver;
    std::string guityp;
    int32_t uid = 0;
    std::string usermode;
    std::string version;
    std::string author;
    std::string comment;
    std::string listname;
};

class ObjectList : public listinfo {
    using Map = base::OrderedMultiMap<uint32_t, std::unique_ptr<ObjectO>>;

public:
    ObjectList();
    // Deep copies: every object is cloned, keys and order kept.
    ObjectList(const ObjectList& other);
    ObjectList& operator=(const ObjectList& other);
    ObjectList(ObjectList&& other) noexcept;
    ObjectList& operator=(ObjectList&& other) noexcept;
    ~ObjectList() override;

    // Guards the values of the objects. Hold it only while values are copied in or out, never
    // while calling out (a subscriber, a publication): it is a ShortLock, cheap to take and made
    // for short holds. Recursive, so that an operation holding it may copy the list (a parse
    // keeps a copy to fall back on).
    std::unique_lock<base::ShortLock> LockValues() const { return std::unique_lock(valuesMutex_); }
    // The values of the ObjectT<T> under key, copied under the lock; false when there is none.
    template <typename T>
    bool ReadValues(uint32_t key, std::vector<T>& out) const
    {
        const auto lock = LockValues();
        const auto* object = dynamic_cast<const ObjectT<T>*>(FindObject(key));
        if (object)
            out = object->data;
        return object != nullptr;
    }
    // A copy of the object under key, taken under the lock; null when there is none.
    std::unique_ptr<ObjectO> CopyObject(uint32_t key) const
    {
        const auto lock = LockValues();
        const ObjectO* object = FindObject(key);
        return object ? object->Clone() : nullptr;
    }

    int GetCount() const { return objects_.GetCount(); }
    bool IsEmpty() const { return objects_.IsEmpty(); }
    ObjectO& operator[](int position) { return *objects_[position]; }
    const ObjectO& operator[](int position) const { return *objects_[position]; }
    uint32_t GetKey(int position) const { return objects_.GetKey(position); }

    // Position of the first object added under key, or -1.
    int Find(uint32_t key) const { return objects_.Find(key); }
    ObjectO* FindObject(uint32_t key);
    const ObjectO* FindObject(uint32_t key) const;
    // The first object under key when it is an ObjectT<T>, else null.
    template <typename T>
    ObjectT<T>* FindObjectT(uint32_t key)
    {
        return dynamic_cast<ObjectT<T>*>(FindObject(key));
    }

    // Appends object under key (by default its own key); the list owns it.
    ObjectO& Add(uint32_t key, std::unique_ptr<ObjectO> object);
    ObjectO& Add(std::unique_ptr<ObjectO> object);
    // Replaces the object at position; key and position stay.
    void Set(int position, std::unique_ptr<ObjectO> object);
    void Remove(int position) { objects_.Remove(position); }
    void Clear() { objects_.Clear(); }

    using listinfo::Dump;
    virtual std::string Dump(bool withObjects) const;
    virtual int GetType() const { return type; }

    // Clones every object of other into this list: an object under an existing key takes the
    // place of the first object with that key, new ones are appended. The head stays.
    ObjectList& Merge(const ObjectList& other);
    // Sets (value 1) or clears (value 0) the dirty bit of every object sharing a bit with mask.
    void SetDirty(int mask, int value);
    // The objects, in list order, sharing a bit with mask whose word ANDed with test is value.
    std::vector<ObjectO*> Select(int mask, int value, int test);

    class Iterator;
    class ConstIterator;
    Iterator begin();
    Iterator end();
    ConstIterator begin() const;
    ConstIterator end() const;

private:
    void copyObjectsFrom(const ObjectList& other);

    Map objects_;
    mutable base::ShortLock valuesMutex_;
};

// Range iteration over the objects in list order.
class ObjectList::Iterator {
public:
    explicit Iterator(std::vector<std::unique_ptr<ObjectO>>::iterator it) : it_(it) {}
    ObjectO& operator*() const { return **it_; }
    ObjectO* operator->() const { return it_->get(); }
    Iterator& operator++() { ++it_; return *this; }
    bool operator==(const Iterator& other) const = default;

private:
    std::vector<std::unique_ptr<ObjectO>>::iterator it_;
};

class ObjectList::ConstIterator {
public:
    explicit ConstIterator(std::vector<std::unique_ptr<ObjectO>>::const_iterator it) : it_(it) {}
    const ObjectO& operator*() const { return **it_; }
    const ObjectO* operator->() const { return it_->get(); }
    ConstIterator& operator++() { ++it_; return *this; }
    bool operator==(const ConstIterator& other) const = default;

private:
    std::vector<std::unique_ptr<ObjectO>>::const_iterator it_;
};

inline ObjectList::Iterator ObjectList::begin() { return Iterator(objects_.begin()); }
inline ObjectList::Iterator ObjectList::end() { return Iterator(objects_.end()); }
inline ObjectList::ConstIterator ObjectList::begin() const { return ConstIterator(objects_.begin()); }
inline ObjectList::ConstIterator ObjectList::end() const { return ConstIterator(objects_.end()); }

} // namespace model

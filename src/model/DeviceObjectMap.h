#pragma once

// Whole object lists under a 32-bit key, in the order added; several lists may share a key
// (a lookup finds the first). Used for the lists of all device types (key: the list's type)
// and for the contents of a library file with its four head texts.
// No lock: the owner guards concurrent use.

#include "base/OrderedMultiMap.h"
#include "model/ObjectList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace model {

class DeviceObjectMap {
public:
    DeviceObjectMap() = default;
    // Deep copies: every list is copied with its key, in map order.
    DeviceObjectMap(const DeviceObjectMap& other);
    DeviceObjectMap& operator=(const DeviceObjectMap& other);
    DeviceObjectMap(DeviceObjectMap&&) noexcept = default;
    DeviceObjectMap& operator=(DeviceObjectMap&&) noexcept = default;
    virtual ~DeviceObjectMap();

    int GetCount() const { return lists_.GetCount(); }
    bool IsEmpty() const { return lists_.IsEmpty(); }
    ObjectList& operator[](int position) { return *lists_[position]; }
    const ObjectList& operator[](int position) const { return *lists_[position]; }
    uint32_t GetKey(int position) const { return lists_.GetKey(position); }

    // Position of the first list under key, or -1; FindNext gives the following ones.
    int Find(uint32_t key) const { return lists_.Find(key); }
    int FindNext(int position) const { return lists_.FindNext(position); }
    ObjectList* FindList(uint32_t key);
    const ObjectList* FindList(uint32_t key) const;

    ObjectList& Add(uint32_t key, std::unique_ptr<ObjectList> list);
    ObjectList& Add(uint32_t key, ObjectList list);
    void Remove(int position) { lists_.Remove(position); }
    // Removes every list under key; returns how many went.
    int RemoveKey(uint32_t key) { return lists_.RemoveKey(key); }
    void Clear() { lists_.Clear(); }

    virtual std::string Dump() const;

    std::string version;
    std::string comment;
    std::string title;
    std::string intern_version;

private:
    base::OrderedMultiMap<uint32_t, std::unique_ptr<ObjectList>> lists_;
};

} // namespace model

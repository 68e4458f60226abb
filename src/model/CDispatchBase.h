#pragma once

// The dispatch hub: keeps the object lists of all device types and of all devices and groups,
// and the subscribers of every device. Whoever has a new value of a device parameter publishes
// it here; the hub stores it in the device's object and tells every subscriber concerned.
//
// Threading: any thread may publish, notify and look up; device lists and subscriptions are
// changed on the GUI thread. The hub's lock guards only its maps and is held only by those
// changes: a publication reads the maps without it, inside a read section (base::ReadSection),
// and what a change replaces is freed only once the sections open at that time have closed. A
// notification walks the set it found while other threads change the subscriptions, and a
// subscriber being destroyed is either skipped or waited for (see CDispatchObject0). A list
// found through FindObjectList stays alive while the caller holds the pointer. The values inside
// a device's objects are guarded by their list's value lock (ObjectList::LockValues): a
// publication stores them and copies them under that lock, and the subscribers are handed the
// copy after it is released.
// The type lists are filled once at start-up, before devices are added.

#include "base/KeyAllocator.h"
#include "base/OrderedMultiMap.h"
#include "base/WeakPtr.h"
#include "base/ReadSection.h"
#include "model/DeviceDirectory.h"
#include "model/DeviceObjectMap.h"
#include "model/DispatchFlags.h"
#include "model/KeyedValue.h"
#include "model/SubscriberSet.h"
#include "model/SubscriberTable.h"
#include "model/SubscriberViews.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace model {

class CDispatchObject0;

// One error recorded for a parameter of a device; GUI objects list them in their error dialog.
struct ErrorRecord {
    int32_t id = 0;
    std::string message;
    friend bool operator==(const ErrorRecord&, const ErrorRecord&) = default;
};

class CDispatchBase : public base::WeakTarget {
public:
    CDispatchBase();
    CDispatchBase(const CDispatchBase&) = delete;
    CDispatchBase& operator=(const CDispatchBase&) = delete;
    virtual ~CDispatchBase();

    DeviceObjectMap& GetTypeLists() { return typeLists_; }
    const DeviceObjectMap& GetTypeLists() const { return typeLists_; }

    // Device lists. The hub owns them from here on.
    // Enters list under a new device key (never 0 or -1, never one in use) and returns the key.
    int32_t AddObjectList(std::unique_ptr<ObjectList> list);
    void AddObjectList(int32_t device, std::unique_ptr<ObjectList> list);
    std::shared_ptr<ObjectList> CreateObjectList(int32_t device);
    // The first list entered under device, or null. The list lives while the pointer does.
    std::shared_ptr<ObjectList> FindObjectList(int32_t device) const;
    // Removes every list entered under device.
    void RemoveObjectList(int32_t device);
    // The key of the first device list with this uid, or 0.
    int32_t FindDeviceByUid(int uid) const;
    // maxdatacount of the object, or -1 when the device or the object is missing.
    int GetMaxDataCount(int32_t device, Obj key) const;
    // The keys of all device lists, in the order entered.
    std::vector<int32_t> GetDeviceKeys() const;

    // Subscriptions. Device -1 with key -1 is the global set; key -1 a device's device-wide set.
    int Subscribe(int device, Obj key, CDispatchObject0* subscriber);
    // 0, or -1 when the device table, the set or the subscriber is not there.
    int Unsubscribe(int device, Obj key, CDispatchObject0* subscriber);
    // Deletes the device's subscriber table; -1 when it has none.
    int RemoveDevice(int device);
    // The object's own set; an empty set that does not exist when there is none.
    SubscriberSet FindSubscribers(int device, Obj key) const;
    // The live subscribers of the object's own set.
    std::vector<CDispatchObject0*> FindSubscriberEntries(int device, Obj key) const;

    // Notification. T is char, int or float. Results: 0 done, -1 refused or no device table.
    template <typename T>
    int Notify(const SubscriberSet& set, int device, ObjectO* object, int flags,
               CDispatchObject0* sender) const;
    template <typename T>
    int NotifyList(const SubscriberSet& set, int device, ObjectO* object, int flags,
                   CDispatchObject0* sender) const;
    template <typename T>
    int NotifyObject(int device, ObjectO* object, int kind, int flags, CDispatchObject0* sender);
    // By the object's class; false for a missing device or object or a refusal.
    bool NotifyObject(int device, Obj key, int kind, int flags, CDispatchObject0* sender);
    // The same for ObjectT<int> objects only.
    bool FindAndNotifyObject(int device, Obj key, int kind, int flags, CDispatchObject0* sender);
    // Tells the object's own subscribers, key by key in order, the values the device holds: as
    // NotifyObject(device, key, ValueKeep, flags | OwnSetOnly, no sender) for each key. A key
    // that nobody subscribes to on its own costs one look into the device's subscriber table,
    // and its object is not touched. The number of keys whose subscribers were told.
    int NotifyOwnSubscribers(int device, const std::vector<uint32_t>& keys, int flags);
    // Stores values in the device's object (unless told not to) and tells the subscribers.
    template <typename T>
    int PublishValue(int device, Obj key, const std::vector<T>& values, int flags,
                     CDispatchObject0* sender);
    // One int into each object of values, in order, each object's subscribers told before the
    // next is stored: as PublishValue<int> with that one value, for a whole block of a device's
    // values at the cost of one look-up of the device. The result of the last publication; 0
    // without values.
    int PublishEach(int device, const std::vector<KeyedValue>& values, int flags, CDispatchObject0* sender);
    // A page's write of one element: element index of the device's parameter of exactly class
    // ObjectT<U> takes value where it may (as PublishValue stores), and the subscribers are told.
    // Without such a parameter, or with the store switched off, the value travels alone in a
    // one-element temporary (DispatchFlag::Temporary). U is char, int (also the fixed-point
    // types) or float. 0 for key 0, else the notification's result.
    template <typename U>
    int SetObjData(int device, Obj key, const U& value, int index, int flags, CDispatchObject0* sender);

    // The live subscribers of the object's own set that are such views; true when any.
    bool GetArrayCtrlSubscribers(int device, Obj key, std::vector<ArrayCtrlView*>& out) const;
    bool GetIntSubscribers(int device, Obj key, std::vector<ValueRangeView<int>*>& out) const;
    bool GetFloatSubscribers(int device, Obj key, std::vector<ValueRangeView<float>*>& out) const;
    bool GetDropListSubscribers(int device, Obj key, std::vector<DropListView*>& out) const;

    bool IsNotifyEnabled() const { return notifyEnabled_.load(); }
    void SetNotifyEnabled(bool enabled) { notifyEnabled_.store(enabled); }
    bool IsStoreEnabled() const { return storeEnabled_.load(); }
    void SetStoreEnabled(bool enabled) { storeEnabled_.store(enabled); }

    // Error records per (device, object), in the order added.
    void AddErrorRecord(int device, Obj key, ErrorRecord record);
    std::vector<ErrorRecord> FindErrorList(int device, Obj key) const;

    virtual std::string Dump() const;

private:
    // What one notification needs. The pointers stay valid while the caller's read section lasts.
    struct Route {
        ObjectList* list = nullptr;
        const SubscriberTable* table = nullptr;
        const SubscriberSet* objectSet = nullptr;
        bool hasTable = false;
        const SubscriberSet* deviceWide = nullptr;
        const SubscriberSet* global = nullptr;
    };

    // Inside a read section.
    Route route(int device, Obj key, int flags, bool withList) const;
    void takeWideSets(const SubscriberTable* table, int flags, Route& route) const;
    template <typename T>
    int publishRouted(const Route& found, int device, Obj key, const std::vector<T>& values, int flags,
                      CDispatchObject0* sender);
    template <typename T>
    int notifyRoute(const Route& route, int device, ObjectO* object, int flags,
                    CDispatchObject0* sender) const;
    template <typename View>
    bool collect(int device, Obj key, std::vector<View*>& out) const;
    const SubscriberSet* findSet(int device, Obj key) const;
    ObjectO* findObject(int device, Obj key) const;

    // Under the lock.
    std::shared_ptr<ObjectList> findListLocked(int32_t device) const;
    SubscriberTable* tableLocked(int32_t device) const;
    void replaceSet(int device, Obj key, SubscriberSet set);
    void rebuildDirectory();

    DeviceObjectMap typeLists_;
    mutable std::mutex mutex_;
    base::OrderedMultiMap<int32_t, std::shared_ptr<ObjectList>> deviceLists_;
    base::OrderedMultiMap<int32_t, std::unique_ptr<SubscriberTable>> deviceTables_;
    base::OrderedMultiMap<uint64_t, ErrorRecord> errorRecords_;
    base::KeyAllocator deviceKeys_;
    std::atomic<bool> notifyEnabled_{true};
    std::atomic<bool> storeEnabled_{true};
    // The read side: what publications see, replaced under the lock.
    std::atomic<const DeviceDirectory*> directory_;
    std::atomic<const SubscriberSet*> global_;
    mutable base::Reclaimer reclaimer_;
};

} // namespace model

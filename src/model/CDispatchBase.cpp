/*
 * Stores published parameter values in device objects and hands copies of them to subscribers.
 * Changes to lists and subscriptions run under mutex_, build a replacement directory, table entry
 * or set, swap it in and give the old one to reclaimer_. A publication opens a read section, has
 * route() collect the list and subscriber sets from one directory, stores and copies the value
 * under the list's value lock, and then notifyRoute() calls the object's own set, the device-wide
 * set and the global set, in that order. Pointers taken from the directory hold only while that
 * section, or mutex_, is held.
 */
#include "model/CDispatchBase.h"

#include "base/Log.h"
#include "model/CDispatchObject.h"

#include <algorithm>
#include <typeinfo>

namespace model {

namespace {

// Both parts must be wildcards. A real device with kAllObjects means that device's device-wide
// set, and kAllDevices with a real key is looked up like an ordinary device number.
bool isGlobal(int device, Obj key) { return device == kAllDevices && key == kAllObjects; }

// The copy of an object's values that one notification hands to the subscribers, so that no
// subscriber reads an object another thread may be writing. The copies are kept per thread and
// per nesting depth (a subscriber may publish in turn), so a publication allocates nothing once
// the values' size has been seen.
template <typename T>
class ValueSnapshot {
public:
    // The outermost snapshot on a thread takes copy 0, one made by a subscriber publishing in turn
    // takes copy 1, and so on. Pool and depth are static members of the template, so each T counts
    // its own nesting.
    ValueSnapshot()
        : depth_(depth()++)
    {
        // Depth grows by one at a time, so a single new copy is enough. The pool holds pointers,
        // so growing it in a nested publication moves no object, and the copy_ of the outer
        // snapshots stays valid.
        auto& copies = pool();
        if (copies.size() <= depth_)
            copies.push_back(std::make_unique<ObjectT<T>>(0, 0));
        copy_ = copies[depth_].get();
    }
    // A copied snapshot would lower the depth twice on destruction, and a nested publication could
    // then overwrite values still being handed out.
    ValueSnapshot(const ValueSnapshot&) = delete;
    ValueSnapshot& operator=(const ValueSnapshot&) = delete;
    ~ValueSnapshot() { --depth(); }

    ObjectT<T>& Get() { return *copy_; }

private:
    static std::vector<std::unique_ptr<ObjectT<T>>>& pool()
    {
        thread_local std::vector<std::unique_ptr<ObjectT<T>>> copies;
        return copies;
    }
    static std::size_t& depth()
    {
        thread_local std::size_t nesting = 0;
        return nesting;
    }

    std::size_t depth_;
    ObjectT<T>* copy_;
};

// The parameter of key when it is exactly an ObjectT<T>, else null.
template <typename T>
ObjectT<T>* FindTyped(ObjectList& list, Obj key)
{
    // The class must match exactly: an object of a class derived from ObjectT<T> gives null too.
    // Publishers then treat the parameter as absent and send a temporary, which leaves the object
    // unchanged.
    ObjectO* object = list.FindObject(key.Key());
    return object && typeid(*object) == typeid(ObjectT<T>) ? static_cast<ObjectT<T>*>(object) : nullptr;
}

} // namespace

// Both pointers are set from the start and later only exchanged for new objects, so readers load
// and use them without a null check.
CDispatchBase::CDispatchBase()
    : directory_(new DeviceDirectory({}))
    , global_(new SubscriberSet())
{
}

// The directory holds plain pointers to lists and tables and is deleted in the body; the maps that
// own those are members and are destroyed after it.
CDispatchBase::~CDispatchBase()
{
    Retire();
    delete directory_.load();
    delete global_.load();
}

// Device lists

std::shared_ptr<ObjectList> CDispatchBase::findListLocked(int32_t device) const
{
    const auto* found = deviceLists_.FindPtr(device);
    return found ? *found : nullptr;
}

SubscriberTable* CDispatchBase::tableLocked(int32_t device) const
{
    const auto* found = deviceTables_.FindPtr(device);
    return found ? found->get() : nullptr;
}

// Builds one entry per device number from both maps. With lists for 3 and 5 and tables for 5 and
// 7, the entries are 3, 5 and 7, where 3 has a null table and 7 a null list. It must run after a
// change to the set of lists or tables, or publications keep using the old pointers.
void CDispatchBase::rebuildDirectory()
{
    std::vector<DeviceDirectory::Entry> entries;
    std::vector<int32_t> seen;
    const auto add = [&](int32_t device) {
        // The maps can hold a number more than once, and a device may be in both; the first
        // sighting makes the entry.
        if (std::find(seen.begin(), seen.end(), device) != seen.end())
            return;
        seen.push_back(device);
        const auto list = findListLocked(device);
        // The plain pointer outlives the local shared_ptr because the map still owns the list.
        // This is why removal hands lists and tables to the reclaimer: a directory still being
        // read may point to them.
        entries.push_back({device, list.get(), tableLocked(device)});
    };
    seen.reserve(size_t(deviceLists_.GetCount() + deviceTables_.GetCount()));
    for (int i = 0; i < deviceLists_.GetCount(); ++i)
        add(deviceLists_.GetKey(i));
    for (int i = 0; i < deviceTables_.GetCount(); ++i)
        add(deviceTables_.GetKey(i));
    auto next = std::make_unique<const DeviceDirectory>(std::move(entries));
    // The new directory is visible before the old one is retired, so a section opened afterwards
    // cannot pick up the retired one.
    reclaimer_.Retire(std::unique_ptr<const DeviceDirectory>(directory_.exchange(next.release())));
}

int32_t CDispatchBase::AddObjectList(std::unique_ptr<ObjectList> list)
{
    std::lock_guard lock(mutex_);
    // A number that has only a subscriber table counts as taken as well; otherwise the new device
    // would inherit subscribers meant for another.
    const int32_t device = deviceKeys_.Next([this](int32_t key) {
        return deviceLists_.Find(key) >= 0 || deviceTables_.Find(key) >= 0;
    });
    deviceLists_.Add(device, std::shared_ptr<ObjectList>(std::move(list)));
    rebuildDirectory();
    return device;
}

void CDispatchBase::AddObjectList(int32_t device, std::unique_ptr<ObjectList> list)
{
    std::lock_guard lock(mutex_);
    // The map takes several lists under one number. A later one does not displace the first, which
    // lookups go on finding.
    deviceLists_.Add(device, std::shared_ptr<ObjectList>(std::move(list)));
    rebuildDirectory();
}

std::shared_ptr<ObjectList> CDispatchBase::CreateObjectList(int32_t device)
{
    auto list = std::make_shared<ObjectList>();
    std::lock_guard lock(mutex_);
    deviceLists_.Add(device, list);
    rebuildDirectory();
    return list;
}

std::shared_ptr<ObjectList> CDispatchBase::FindObjectList(int32_t device) const
{
    std::lock_guard lock(mutex_);
    return findListLocked(device);
}

void CDispatchBase::RemoveObjectList(int32_t device)
{
    {
        std::lock_guard lock(mutex_);
        // Publications may still be using the lists: they go once those have ended.
        for (int i = deviceLists_.Find(device); i >= 0; i = deviceLists_.FindNext(i))
            reclaimer_.Retire(deviceLists_[i]);
        // The reclaimer now shares ownership of the lists, so dropping the map's entries does not
        // destroy them. The rebuild has to follow, since it reads the maps.
        deviceLists_.RemoveKey(device);
        rebuildDirectory();
    }
    // Runs after the lock is released, so what it frees is not destroyed while mutex_ is held.
    reclaimer_.Collect();
}

int32_t CDispatchBase::FindDeviceByUid(int uid) const
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < deviceLists_.GetCount(); ++i)
        if (deviceLists_[i]->uid == uid)
            return deviceLists_.GetKey(i);
    // 0 can stand for "none" because AddObjectList never hands it out as a device key.
    return 0;
}

int CDispatchBase::GetMaxDataCount(int32_t device, Obj key) const
{
    // The shared pointer keeps the list, and with it the object, alive for this read; neither the
    // lock nor a read section is held.
    const auto list = FindObjectList(device);
    const ObjectO* object = list ? list->FindObject(key.Key()) : nullptr;
    return object ? object->maxdatacount : -1;
}

std::vector<int32_t> CDispatchBase::GetDeviceKeys() const
{
    std::lock_guard lock(mutex_);
    std::vector<int32_t> keys;
    for (int i = 0; i < deviceLists_.GetCount(); ++i)
        keys.push_back(deviceLists_.GetKey(i));
    return keys;
}

// Subscriptions

const SubscriberSet* CDispatchBase::findSet(int device, Obj key) const
{
    // The caller holds mutex_ or has a read section open; without either, the returned set could
    // be freed while in use. Null means that the device has no table or the table no such set.
    if (isGlobal(device, key))
        return global_.load(std::memory_order_acquire);
    const DeviceDirectory::Entry* entry = directory_.load(std::memory_order_acquire)->Find(device);
    if (!entry || !entry->table)
        return nullptr;
    if (key == kAllObjects)
        return &entry->table->DeviceWide();
    return entry->table->Find(key.Key());
}

void CDispatchBase::replaceSet(int device, Obj key, SubscriberSet set)
{
    // Sets are not edited in place. A notification walking the old global set finishes on it, and
    // later ones load the new set.
    if (isGlobal(device, key)) {
        auto next = std::make_unique<const SubscriberSet>(std::move(set));
        reclaimer_.Retire(std::unique_ptr<const SubscriberSet>(global_.exchange(next.release())));
        return;
    }
    SubscriberTable* table = tableLocked(device);
    if (!table) {
        table = deviceTables_.Add(device, std::make_unique<SubscriberTable>()).get();
        // Needed only for a new table, because the directory records the table's address.
        // Replacing a set inside an existing table leaves that address as it is.
        rebuildDirectory();
    }
    // The device-wide set comes this way too, under the key of kAllObjects.
    table->Replace(key.Key(), std::move(set), reclaimer_);
}

int CDispatchBase::Subscribe(int device, Obj key, CDispatchObject0* subscriber)
{
    std::lock_guard lock(mutex_);
    const SubscriberSet* set = findSet(device, key);
    // With() builds the new set from the old one before replaceSet retires the old one, so set is
    // not read after that.
    replaceSet(device, key, (set ? *set : SubscriberSet()).With(subscriber));
    return 0;
}

int CDispatchBase::Unsubscribe(int device, Obj key, CDispatchObject0* subscriber)
{
    std::lock_guard lock(mutex_);
    const SubscriberSet* set = findSet(device, key);
    // Nothing is replaced or retired when the subscriber is not in the set.
    if (!set || !set->Contains(subscriber))
        return -1;
    replaceSet(device, key, set->Without(subscriber));
    return 0;
}

int CDispatchBase::RemoveDevice(int device)
{
    {
        std::lock_guard lock(mutex_);
        const int position = deviceTables_.Find(device);
        if (position < 0)
            return -1;
        // Moving the tables out leaves null entries in the map, so RemoveKey must come before
        // rebuildDirectory, which would otherwise record a null table for the device. The lock
        // hides the state in between. The device's object lists are untouched.
        for (int i = position; i >= 0; i = deviceTables_.FindNext(i))
            reclaimer_.Retire(std::move(deviceTables_[i]));
        deviceTables_.RemoveKey(device);
        rebuildDirectory();
    }
    reclaimer_.Collect();
    return 0;
}

SubscriberSet CDispatchBase::FindSubscribers(int device, Obj key) const
{
    // The section covers the lookup and the copy; the copy then belongs to the caller and is
    // unaffected by later changes.
    const base::ReadSection section;
    const SubscriberSet* set = findSet(device, key);
    return set ? *set : SubscriberSet();
}

std::vector<CDispatchObject0*> CDispatchBase::FindSubscriberEntries(int device, Obj key) const
{
    std::vector<CDispatchObject0*> entries;
    // The pointers handed back are not pinned: the caller has to know that the subscribers live
    // for as long as it uses them.
    for (const auto& entry : FindSubscribers(device, key))
        if (CDispatchObject0* subscriber = entry.Get())
            entries.push_back(subscriber);
    return entries;
}

// Notification

void CDispatchBase::takeWideSets(const SubscriberTable* table, int flags, Route& route) const
{
    // This leaves hasTable false even when the device has a table, so notifyRoute has to test
    // OwnSetOnly before it reads hasTable as a failure.
    if (flags & DispatchFlag::OwnSetOnly)
        return;
    route.hasTable = table != nullptr;
    // The global set is taken only along with a device table. A device without one reaches no
    // global subscriber, and notifyRoute returns -1 for it.
    if (table) {
        route.deviceWide = &table->DeviceWide();
        route.global = global_.load(std::memory_order_acquire);
    }
}

CDispatchBase::Route CDispatchBase::route(int device, Obj key, int flags, bool withList) const
{
    Route route;
    // The directory is loaded once, so list and table come from the same state. For a device with
    // no entry the route stays empty.
    const DeviceDirectory::Entry* entry = directory_.load(std::memory_order_acquire)->Find(device);
    if (!entry)
        return route;
    // Without the list, publishers find no object and fall back to a temporary; this is how
    // switching off the store takes effect.
    if (withList)
        route.list = entry->list;
    route.table = entry->table;
    if (!(flags & DispatchFlag::SkipObjectSet) && entry->table)
        route.objectSet = entry->table->Find(key.Key());
    takeWideSets(entry->table, flags, route);
    return route;
}

template <typename T>
int CDispatchBase::NotifyList(const SubscriberSet& set, int device, ObjectO* object, int flags,
                              CDispatchObject0* sender) const
{
    const bool senderOnly = flags & DispatchFlag::SenderOnly;
    const int count = set.GetCount();
    if (count == 0)
        return 0;
    // One pin slot for the walk: each entry is pinned while it is called.
    base::WeakPinCursor<CDispatchObject0> pins;
    for (int i = 0; i < count; ++i) {
        CDispatchObject0* subscriber = pins.Pin(set[i]);
        // Without SenderOnly the sender is skipped and the others are told; with SenderOnly it is
        // the reverse. With SenderOnly and a null sender nobody is told, since a pinned subscriber
        // is not null.
        if (!subscriber || (subscriber == sender) != senderOnly)
            continue;
        // A null receiver means that the subscriber does not take values of type T, and it is
        // passed over.
        if (CDispatchObject<T>* receiver = subscriber->Receiver<T>())
            receiver->OnDispatch(device, object, flags);
    }
    return 0;
}

template <typename T>
int CDispatchBase::notifyRoute(const Route& route, int device, ObjectO* object, int flags,
                               CDispatchObject0* sender) const
{
    // Only the calls are switched off: a value stored before this point stays stored, and the
    // result still counts as done.
    if (!IsNotifyEnabled())
        return 0;
    if (!(flags & DispatchFlag::SkipObjectSet) && route.objectSet)
        NotifyList<T>(*route.objectSet, device, object, flags, sender);
    if (flags & DispatchFlag::OwnSetOnly)
        return 0;
    // By now the object's own set, if there was one, has been told, so -1 does not mean that
    // nobody was called.
    if (!route.hasTable)
        return -1;
    if (!route.deviceWide->IsEmpty())
        NotifyList<T>(*route.deviceWide, device, object, flags, sender);
    // Sets are not compared with each other: a subscriber entered in more than one of them is
    // called once for each.
    NotifyList<T>(*route.global, device, object, flags, sender);
    return 0;
}

template <typename T>
int CDispatchBase::Notify(const SubscriberSet& set, int device, ObjectO* object, int flags,
                          CDispatchObject0* sender) const
{
    const base::ReadSection section;
    Route route;
    // The caller's set stands in for the object's own; the device's table supplies just the wide
    // sets. The set must outlive the call.
    route.objectSet = &set;
    const DeviceDirectory::Entry* entry = directory_.load(std::memory_order_acquire)->Find(device);
    takeWideSets(entry ? entry->table : nullptr, flags, route);
    return notifyRoute<T>(route, device, object, flags, sender);
}

template <typename T>
int CDispatchBase::NotifyObject(int device, ObjectO* object, int kind, int flags,
                                CDispatchObject0* sender)
{
    if (object->Key() == 0)
        return 0;
    const base::ReadSection section;
    const Route found = route(device, object->Address(), flags, true);
    const bool forced = flags & DispatchFlag::Force;
    const auto refused = [&] {
        // ValueKeep only tells the present value and so asks for a readable object; another kind
        // changes the value and asks for a writeable one. Force lifts both conditions.
        return kind == ValueKeep ? !object->IsReadable() && !forced : !object->IsWriteable() && !forced;
    };
    auto* typed = typeid(*object) == typeid(ObjectT<T>) ? static_cast<ObjectT<T>*>(object) : nullptr;
    // Without a device list there is no value lock to take, and an object of another class cannot
    // be copied into an ObjectT<T>. The object is then changed directly and handed out itself, not
    // as a copy.
    if (!found.list || !typed) {
        if (refused())
            return -1;
        if (kind != ValueKeep)
            object->SetAllTo(kind);
        return notifyRoute<T>(found, device, object, flags, sender);
    }
    // The object may be one of the device's own: check, change and copy it under the list's lock.
    ValueSnapshot<T> snapshot;
    {
        const auto lock = found.list->LockValues();
        if (refused())
            return -1;
        if (kind != ValueKeep)
            typed->SetAllTo(kind);
        snapshot.Get() = *typed;
    }
    // The lock ended with the block above, so subscribers run without it and may publish to the
    // same device in turn; such a publication takes the next snapshot and leaves this one alone.
    return notifyRoute<T>(found, device, &snapshot.Get(), flags, sender);
}

ObjectO* CDispatchBase::findObject(int device, Obj key) const
{
    // The object belongs to the list, so the pointer holds only while the caller's read section
    // lasts.
    const DeviceDirectory::Entry* entry = directory_.load(std::memory_order_acquire)->Find(device);
    return entry && entry->list ? entry->list->FindObject(key.Key()) : nullptr;
}

bool CDispatchBase::NotifyObject(int device, Obj key, int kind, int flags, CDispatchObject0* sender)
{
    // Opened before the lookup and kept until the call returns, so that a removal on another
    // thread cannot free the object in between.
    const base::ReadSection section;
    ObjectO* object = findObject(device, key);
    if (!object)
        return false;
    // The exact class picks T, which makes the casts valid; an object of another class is not
    // told. The comparison with 0 turns the -1 of the typed version into false.
    const std::type_info& type = typeid(*object);
    if (type == typeid(ObjectT<int>))
        return NotifyObject<int>(device, static_cast<ObjectT<int>*>(object), kind, flags, sender) >= 0;
    if (type == typeid(ObjectT<float>))
        return NotifyObject<float>(device, static_cast<ObjectT<float>*>(object), kind, flags, sender) >= 0;
    if (type == typeid(ObjectT<char>))
        return NotifyObject<char>(device, static_cast<ObjectT<char>*>(object), kind, flags, sender) >= 0;
    return false;
}

bool CDispatchBase::FindAndNotifyObject(int device, Obj key, int kind, int flags,
                                        CDispatchObject0* sender)
{
    const base::ReadSection section;
    ObjectO* object = findObject(device, key);
    return object && typeid(*object) == typeid(ObjectT<int>)
           && NotifyObject<int>(device, static_cast<ObjectT<int>*>(object), kind, flags, sender) >= 0;
}

int CDispatchBase::NotifyOwnSubscribers(int device, const std::vector<uint32_t>& keys, int flags)
{
    const base::ReadSection section;
    int told = 0;
    // Subscribers told may subscribe and unsubscribe in turn: each key looks at the table anew.
    // Once the device has no object subscribers, none can come before the next one is told.
    for (const uint32_t key : keys) {
        const DeviceDirectory::Entry* entry = directory_.load(std::memory_order_acquire)->Find(device);
        // An empty table ends the walk instead of skipping the key, since the remaining keys could
        // find no set either.
        if (!entry || !entry->table || !entry->table->HasObjectSubscribers())
            break;
        const SubscriberSet* set = entry->table->Find(key);
        // OwnSetOnly keeps a long key list from calling the device-wide and global subscribers
        // once per key. A key whose object is missing or refused is not counted.
        if (set && !set->IsEmpty()
            && NotifyObject(device, Obj::FromKey(key), ValueKeep, flags | DispatchFlag::OwnSetOnly, nullptr))
            ++told;
    }
    return told;
}

template <typename T>
int CDispatchBase::PublishValue(int device, Obj key, const std::vector<T>& values, int flags,
                                CDispatchObject0* sender)
{
    // Key 0 addresses no parameter: nothing is stored or told, and the result is still 0.
    if (key.Key() == 0)
        return 0;
    const base::ReadSection section;
    return publishRouted<T>(route(device, key, flags, IsStoreEnabled()), device, key, values, flags, sender);
}

int CDispatchBase::PublishEach(int device, const std::vector<KeyedValue>& values, int flags, CDispatchObject0* sender)
{
    if (values.empty())
        return 0;
    const base::ReadSection section;
    // The shared part of the route needs no key, so the own set is skipped for this lookup alone;
    // the caller's flags go on unchanged to each publication.
    const Route common = route(device, Obj(), flags | DispatchFlag::SkipObjectSet, IsStoreEnabled());
    const bool ownSets = !(flags & DispatchFlag::SkipObjectSet) && common.table;
    std::vector<int> one(1);
    int result = 0;
    for (const KeyedValue& value : values) {
        if (value.key.Key() == 0)
            continue;
        Route found = common;
        // Looked up for each value, so a subscription that a subscriber changes in this table
        // counts from the next value on. The table and the wide sets stay those found at the
        // start.
        if (ownSets)
            found.objectSet = common.table->Find(value.key.Key());
        one[0] = value.value;
        result = publishRouted<int>(found, device, value.key, one, flags, sender);
    }
    return result;
}

// Inside a read section.
template <typename T>
int CDispatchBase::publishRouted(const Route& found, int device, Obj key, const std::vector<T>& values, int flags,
                                 CDispatchObject0* sender)
{
    ObjectT<T>* object = found.list ? FindTyped<T>(*found.list, key) : nullptr;
    if (!object) {
        // No object of this type, or the store is off. The temporary takes the values directly
        // rather than through SetData, and its flag tells receivers that no stored parameter
        // stands behind it.
        ObjectT<T> temporary(key.id, key.sid);
        temporary.data = values;
        return notifyRoute<T>(found, device, &temporary, flags | DispatchFlag::Temporary, sender);
    }
    const bool fit = flags & DispatchFlag::Fit;
    // The subscribers get a copy taken under the list's lock, the lock released before them.
    ValueSnapshot<T> snapshot;
    ObjectT<T>& copy = snapshot.Get();
    {
        const auto lock = found.list->LockValues();
        // NoStore wins over Force: Force only replaces the writeable check.
        const bool mayStore = !(flags & DispatchFlag::NoStore)
                              && (object->IsWriteable() || (flags & DispatchFlag::Force));
        const bool stored = mayStore && object->SetData(values, fit);
        copy = *object;
        // What was not stored still goes to the subscribers, through the copy. If a read-only
        // object holds 5 and 8 is published without Force, the object keeps 5 and the copy is
        // given 8.
        if (!stored)
            copy.SetData(values, fit);
    }
    return notifyRoute<T>(found, device, &copy, flags, sender);
}

template <typename U>
int CDispatchBase::SetObjData(int device, Obj key, const U& value, int index, int flags, CDispatchObject0* sender)
{
    if (key.Key() == 0)
        return 0;
    const base::ReadSection section;
    const bool store = IsStoreEnabled();
    const Route found = route(device, key, flags, store);
    ObjectT<U>* parameter = found.list ? FindTyped<U>(*found.list, key) : nullptr;
    if (!parameter) {
        // The temporary has one element whatever index says, so receivers find the value at
        // position 0.
        ObjectT<U> standAlone(key.id, key.sid);
        standAlone.data.assign(1, value);
        return notifyRoute<U>(found, device, &standAlone, flags | DispatchFlag::Temporary, sender);
    }
    // As in PublishValue: stored and copied under the list's lock, told after it is released. A
    // refused store (an index beyond the values) tells the unchanged values.
    ValueSnapshot<U> snapshot;
    ObjectT<U>& copy = snapshot.Get();
    {
        const auto lock = found.list->LockValues();
        const bool mayStore = !(flags & DispatchFlag::NoStore)
                              && (parameter->IsWriteable() || (flags & DispatchFlag::Force));
        if (mayStore)
            parameter->SetAt(value, index);
        copy = *parameter;
        // Only a write that was not allowed is made in the copy instead. With values {1, 2, 3},
        // index 1, value 9 and NoStore, the object keeps {1, 2, 3} and the subscribers get {1, 9,
        // 3}.
        if (!mayStore)
            copy.SetAt(value, index);
    }
    return notifyRoute<U>(found, device, &copy, flags, sender);
}

// Collectors

template <typename View>
bool CDispatchBase::collect(int device, Obj key, std::vector<View*>& out) const
{
    // Earlier contents are dropped even when the result is false.
    out.clear();
    for (const auto& entry : FindSubscribers(device, key)) {
        // The pin keeps the subscriber alive during the cast, which reads the object itself. It
        // ends with the iteration, so the collected pointers are not protected by it.
        const auto pin = entry.Pin();
        if (auto* view = dynamic_cast<View*>(pin.Get()))
            out.push_back(view);
    }
    return !out.empty();
}

// The element type of out selects the view class for collect, here and in the three methods that
// follow.
bool CDispatchBase::GetArrayCtrlSubscribers(int device, Obj key, std::vector<ArrayCtrlView*>& out) const
{
    return collect(device, key, out);
}

bool CDispatchBase::GetIntSubscribers(int device, Obj key, std::vector<ValueRangeView<int>*>& out) const
{
    return collect(device, key, out);
}

bool CDispatchBase::GetFloatSubscribers(int device, Obj key,
                                        std::vector<ValueRangeView<float>*>& out) const
{
    return collect(device, key, out);
}

bool CDispatchBase::GetDropListSubscribers(int device, Obj key, std::vector<DropListView*>& out) const
{
    return collect(device, key, out);
}

namespace {
// The device fills the upper 32 bits and the object key the lower ones: device 2 with key 5 gives
// 0x0000000200000005, so equal keys on different devices do not meet.
uint64_t ErrorRecordKey(int device, Obj key) { return (uint64_t(uint32_t(device)) << 32) | key.Key(); }
} // namespace

void CDispatchBase::AddErrorRecord(int device, Obj key, ErrorRecord record)
{
    std::lock_guard lock(mutex_);
    // Records under the same key are kept side by side, and FindErrorList walks them with
    // FindNext.
    errorRecords_.Add(ErrorRecordKey(device, key), std::move(record));
}

std::vector<ErrorRecord> CDispatchBase::FindErrorList(int device, Obj key) const
{
    std::vector<ErrorRecord> records;
    std::lock_guard lock(mutex_);
    for (int i = errorRecords_.Find(ErrorRecordKey(device, key)); i >= 0; i = errorRecords_.FindNext(i))
        records.push_back(errorRecords_[i]);
    return records;
}

std::string CDispatchBase::Dump() const
{
    // Sets and tables are replaced only under this lock, so holding it is enough here and no read
    // section is needed.
    std::lock_guard lock(mutex_);
    std::string out = base::LogText("Broadcast: ", global_.load()->GetCount(), " members\n\n",
                                    "Device Broadcasts: ", deviceTables_.GetCount(), " devices\n\n");
    for (int i = 0; i < deviceTables_.GetCount(); ++i)
        out += base::LogText("Device Id: ", static_cast<uint32_t>(deviceTables_.GetKey(i)), ", \t\t",
                             deviceTables_[i]->DeviceWide().GetCount(), " members\n");
    out += "Device / Obj tables:\n";
    for (int i = 0; i < deviceTables_.GetCount(); ++i) {
        const SubscriberTable& table = *deviceTables_[i];
        out += base::LogText("---Device Id: ", static_cast<uint32_t>(deviceTables_.GetKey(i)),
                             ", objectcount: ", table.Keys().size(), "\n");
        // Find needs no null check: the key comes from the table's own list, and the lock keeps
        // the table unchanged.
        for (uint32_t key : table.Keys())
            out += base::LogText(ObjectKeyToString(Obj::FromKey(key)), ", \t\t", table.Find(key)->GetCount(),
                                 " members\n");
    }
    return out;
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here. Using a further value type needs another line below.
#define SV_DISPATCH_TYPES(T)                                                                    \
    template int CDispatchBase::Notify<T>(const SubscriberSet&, int, ObjectO*, int,             \
                                          CDispatchObject0*) const;                             \
    template int CDispatchBase::NotifyList<T>(const SubscriberSet&, int, ObjectO*, int,         \
                                              CDispatchObject0*) const;                         \
    template int CDispatchBase::NotifyObject<T>(int, ObjectO*, int, int, CDispatchObject0*);    \
    template int CDispatchBase::PublishValue<T>(int, Obj, const std::vector<T>&, int,           \
                                                CDispatchObject0*);                             \
    template int CDispatchBase::SetObjData<T>(int, Obj, const T&, int, int, CDispatchObject0*);
SV_DISPATCH_TYPES(char)
SV_DISPATCH_TYPES(int)
SV_DISPATCH_TYPES(float)
#undef SV_DISPATCH_TYPES

} // namespace model

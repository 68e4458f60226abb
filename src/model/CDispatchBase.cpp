#include "model/CDispatchBase.h"

#include "base/Log.h"
#include "model/CDispatchObject.h"

#include <typeinfo>

namespace model {

namespace {

bool isGlobal(int device, Obj key) { return device == kAllDevices && key == kAllObjects; }

// The copy of an object's values that one notification hands to the subscribers, so that no
// subscriber reads an object another thread may be writing. The copies are kept per thread and
// per nesting depth (a subscriber may publish in turn), so a publication allocates nothing once
// the values' size has been seen.
template <typename T>
class ValueSnapshot {
public:
    ValueSnapshot()
        : depth_(depth()++)
    {
        auto& copies = pool();
        if (copies.size() <= depth_)
            copies.push_back(std::make_unique<ObjectT<T>>(0, 0));
        copy_ = copies[depth_].get();
    }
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

} // namespace

CDispatchBase::CDispatchBase() = default;

CDispatchBase::~CDispatchBase() { Retire(); }

// Device lists

std::shared_ptr<ObjectList> CDispatchBase::findListLocked(int32_t device) const
{
    const auto* found = deviceLists_.FindPtr(device);
    return found ? *found : nullptr;
}

int32_t CDispatchBase::AddObjectList(std::unique_ptr<ObjectList> list)
{
    std::lock_guard lock(mutex_);
    const int32_t device = deviceKeys_.Next([this](int32_t key) {
        return deviceLists_.Find(key) >= 0 || deviceTables_.Find(key) >= 0;
    });
    deviceLists_.Add(device, std::shared_ptr<ObjectList>(std::move(list)));
    return device;
}

void CDispatchBase::AddObjectList(int32_t device, std::unique_ptr<ObjectList> list)
{
    std::lock_guard lock(mutex_);
    deviceLists_.Add(device, std::shared_ptr<ObjectList>(std::move(list)));
}

std::shared_ptr<ObjectList> CDispatchBase::CreateObjectList(int32_t device)
{
    auto list = std::make_shared<ObjectList>();
    std::lock_guard lock(mutex_);
    deviceLists_.Add(device, list);
    return list;
}

std::shared_ptr<ObjectList> CDispatchBase::FindObjectList(int32_t device) const
{
    std::lock_guard lock(mutex_);
    return findListLocked(device);
}

void CDispatchBase::RemoveObjectList(int32_t device)
{
    std::vector<std::shared_ptr<ObjectList>> removed;
    std::lock_guard lock(mutex_);
    for (int i = deviceLists_.Find(device); i >= 0; i = deviceLists_.FindNext(i))
        removed.push_back(deviceLists_[i]);
    deviceLists_.RemoveKey(device);
}

int32_t CDispatchBase::FindDeviceByUid(int uid) const
{
    std::lock_guard lock(mutex_);
    for (int i = 0; i < deviceLists_.GetCount(); ++i)
        if (deviceLists_[i]->uid == uid)
            return deviceLists_.GetKey(i);
    return 0;
}

int CDispatchBase::GetMaxDataCount(int32_t device, Obj key) const
{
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

SubscriberSet* CDispatchBase::findSet(int device, Obj key)
{
    if (isGlobal(device, key))
        return &global_;
    DeviceSubscriberTable* table = deviceTables_.FindPtr(device);
    if (!table)
        return nullptr;
    if (key == kAllObjects)
        return &table->deviceWide;
    return table->objectSets.FindPtr(key.Key());
}

int CDispatchBase::Subscribe(int device, Obj key, CDispatchObject0* subscriber)
{
    std::lock_guard lock(mutex_);
    SubscriberSet* set = findSet(device, key);
    if (!set) {
        DeviceSubscriberTable* table = deviceTables_.FindPtr(device);
        if (!table)
            table = &deviceTables_.Add(device, DeviceSubscriberTable());
        set = key == kAllObjects ? &table->deviceWide
                                 : &table->objectSets.Add(key.Key(), SubscriberSet());
    }
    *set = set->With(subscriber);
    return 0;
}

int CDispatchBase::Unsubscribe(int device, Obj key, CDispatchObject0* subscriber)
{
    std::lock_guard lock(mutex_);
    SubscriberSet* set = findSet(device, key);
    if (!set || !set->Contains(subscriber))
        return -1;
    *set = set->Without(subscriber);
    return 0;
}

int CDispatchBase::RemoveDevice(int device)
{
    std::lock_guard lock(mutex_);
    return deviceTables_.RemoveKey(device) > 0 ? 0 : -1;
}

SubscriberSet CDispatchBase::FindSubscribers(int device, Obj key) const
{
    std::lock_guard lock(mutex_);
    const SubscriberSet* set = const_cast<CDispatchBase*>(this)->findSet(device, key);
    return set ? *set : SubscriberSet();
}

std::vector<CDispatchObject0*> CDispatchBase::FindSubscriberEntries(int device, Obj key) const
{
    std::vector<CDispatchObject0*> entries;
    for (const auto& entry : FindSubscribers(device, key))
        if (CDispatchObject0* subscriber = entry.Get())
            entries.push_back(subscriber);
    return entries;
}

// Notification

void CDispatchBase::takeWideSets(int device, int flags, Route& route) const
{
    if (flags & DispatchFlag::OwnSetOnly)
        return;
    const DeviceSubscriberTable* table = deviceTables_.FindPtr(device);
    route.hasTable = table != nullptr;
    if (table) {
        route.deviceWide = table->deviceWide;
        route.global = global_;
    }
}

CDispatchBase::Route CDispatchBase::route(int device, Obj key, int flags, bool withList) const
{
    Route route;
    std::lock_guard lock(mutex_);
    if (withList)
        route.list = findListLocked(device);
    if (!(flags & DispatchFlag::SkipObjectSet)) {
        const DeviceSubscriberTable* table = deviceTables_.FindPtr(device);
        const SubscriberSet* set = table ? table->objectSets.FindPtr(key.Key()) : nullptr;
        if (set)
            route.objectSet = *set;
    }
    takeWideSets(device, flags, route);
    return route;
}

template <typename T>
int CDispatchBase::NotifyList(const SubscriberSet& set, int device, ObjectO* object, int flags,
                              CDispatchObject0* sender) const
{
    const bool senderOnly = flags & DispatchFlag::SenderOnly;
    const int count = set.GetCount();
    for (int i = 0; i < count; ++i) {
        const auto pin = set[i].Pin();
        CDispatchObject0* subscriber = pin.Get();
        if (!subscriber || (subscriber == sender) != senderOnly)
            continue;
        if (auto* receiver = dynamic_cast<CDispatchObject<T>*>(subscriber))
            receiver->OnDispatch(device, object, flags);
    }
    return 0;
}

template <typename T>
int CDispatchBase::notifyRoute(const Route& route, int device, ObjectO* object, int flags,
                               CDispatchObject0* sender) const
{
    if (!IsNotifyEnabled())
        return 0;
    if (!(flags & DispatchFlag::SkipObjectSet))
        NotifyList<T>(route.objectSet, device, object, flags, sender);
    if (flags & DispatchFlag::OwnSetOnly)
        return 0;
    if (!route.hasTable)
        return -1;
    if (!route.deviceWide.IsEmpty())
        NotifyList<T>(route.deviceWide, device, object, flags, sender);
    NotifyList<T>(route.global, device, object, flags, sender);
    return 0;
}

template <typename T>
int CDispatchBase::Notify(const SubscriberSet& set, int device, ObjectO* object, int flags,
                          CDispatchObject0* sender) const
{
    Route route;
    route.objectSet = set;
    {
        std::lock_guard lock(mutex_);
        takeWideSets(device, flags, route);
    }
    return notifyRoute<T>(route, device, object, flags, sender);
}

template <typename T>
int CDispatchBase::NotifyObject(int device, ObjectO* object, int kind, int flags,
                                CDispatchObject0* sender)
{
    if (object->Key() == 0)
        return 0;
    const Route found = route(device, object->Address(), flags, true);
    const bool forced = flags & DispatchFlag::Force;
    const auto refused = [&] {
        return kind == ValueKeep ? !object->IsReadable() && !forced : !object->IsWriteable() && !forced;
    };
    auto* typed = dynamic_cast<ObjectT<T>*>(object);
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
    return notifyRoute<T>(found, device, &snapshot.Get(), flags, sender);
}

bool CDispatchBase::NotifyObject(int device, Obj key, int kind, int flags, CDispatchObject0* sender)
{
    const auto list = FindObjectList(device);
    ObjectO* object = list ? list->FindObject(key.Key()) : nullptr;
    if (auto* typed = dynamic_cast<ObjectT<int>*>(object))
        return NotifyObject<int>(device, typed, kind, flags, sender) >= 0;
    if (auto* typed = dynamic_cast<ObjectT<float>*>(object))
        return NotifyObject<float>(device, typed, kind, flags, sender) >= 0;
    if (auto* typed = dynamic_cast<ObjectT<char>*>(object))
        return NotifyObject<char>(device, typed, kind, flags, sender) >= 0;
    return false;
}

bool CDispatchBase::FindAndNotifyObject(int device, Obj key, int kind, int flags,
                                        CDispatchObject0* sender)
{
    const auto list = FindObjectList(device);
    auto* object = list ? list->FindObjectT<int>(key.Key()) : nullptr;
    return object && NotifyObject<int>(device, object, kind, flags, sender) >= 0;
}

template <typename T>
int CDispatchBase::PublishValue(int device, Obj key, const std::vector<T>& values, int flags,
                                CDispatchObject0* sender)
{
    if (key.Key() == 0)
        return 0;
    const bool store = IsStoreEnabled();
    const Route found = route(device, key, flags, store);
    ObjectT<T>* object = found.list ? found.list->template FindObjectT<T>(key.Key()) : nullptr;
    if (!object) {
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
        const bool mayStore = !(flags & DispatchFlag::NoStore)
                              && (object->IsWriteable() || (flags & DispatchFlag::Force));
        const bool stored = mayStore && object->SetData(values, fit);
        copy = *object;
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
    const bool store = IsStoreEnabled();
    const Route found = route(device, key, flags, store);
    ObjectO* object = found.list ? found.list->FindObject(key.Key()) : nullptr;
    if (!object || typeid(*object) != typeid(ObjectT<U>)) {
        ObjectT<U> standAlone(key.id, key.sid);
        standAlone.data.assign(1, value);
        return notifyRoute<U>(found, device, &standAlone, flags | DispatchFlag::Temporary, sender);
    }
    auto* parameter = static_cast<ObjectT<U>*>(object);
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
        if (!mayStore)
            copy.SetAt(value, index);
    }
    return notifyRoute<U>(found, device, &copy, flags, sender);
}

// Collectors

template <typename View>
bool CDispatchBase::collect(int device, Obj key, std::vector<View*>& out) const
{
    out.clear();
    for (const auto& entry : FindSubscribers(device, key)) {
        const auto pin = entry.Pin();
        if (auto* view = dynamic_cast<View*>(pin.Get()))
            out.push_back(view);
    }
    return !out.empty();
}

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
uint64_t ErrorRecordKey(int device, Obj key) { return (uint64_t(uint32_t(device)) << 32) | key.Key(); }
} // namespace

void CDispatchBase::AddErrorRecord(int device, Obj key, ErrorRecord record)
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    std::string out = base::LogText("Broadcast: ", global_.GetCount(), " members\n\n",
                                    "Device Broadcasts: ", deviceTables_.GetCount(), " devices\n\n");
    for (int i = 0; i < deviceTables_.GetCount(); ++i)
        out += base::LogText("Device Id: ", static_cast<uint32_t>(deviceTables_.GetKey(i)), ", \t\t",
                             deviceTables_[i].deviceWide.GetCount(), " members\n");
    out += "Device / Obj tables:\n";
    for (int i = 0; i < deviceTables_.GetCount(); ++i) {
        const auto& sets = deviceTables_[i].objectSets;
        out += base::LogText("---Device Id: ", static_cast<uint32_t>(deviceTables_.GetKey(i)),
                             ", objectcount: ", sets.GetCount(), "\n");
        for (int s = 0; s < sets.GetCount(); ++s)
            out += base::LogText(ObjectKeyToString(Obj::FromKey(sets.GetKey(s))), ", \t\t",
                                 sets[s].GetCount(), " members\n");
    }
    return out;
}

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

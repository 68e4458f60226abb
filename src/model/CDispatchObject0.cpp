/*
 * Keeps one subscriber's list of subscriptions in step with the entries at its current hub. Moving
 * to another hub or device withdraws the entries under the old values, changes them, then enters
 * the list again. The hub pointer is weak and guarded by a mutex, while the list itself has no
 * lock.
 */
#include "model/CDispatchObject0.h"

#include "base/Log.h"
#include "model/CDispatchBase.h"

#include <algorithm>

namespace model {

// receivers_ stays null here, since the other object's pointers lead to its own parts.
CDispatchObject0::CDispatchObject0(const CDispatchObject0& other)
    : base::WeakTarget(other)
    , dispatcher_(other.dispatcherPointer())
    , subscriptions_(other.subscriptions_)
{
}

CDispatchObject0::~CDispatchObject0()
{
    // Retiring comes first so that no value is delivered while the entries are being removed.
    StopDispatch();
    UnsubscribeAll();
}

base::WeakPtr<CDispatchBase> CDispatchObject0::dispatcherPointer() const
{
    std::lock_guard lock(dispatcherMutex_);
    return dispatcher_;
}

CDispatchBase* CDispatchObject0::GetDispatcher() const { return dispatcherPointer().Get(); }

int CDispatchObject0::Subscribe(int device, int id, int sid)
{
    AddSubscription(device, id, sid);
    // back() is the entry just recorded, so the hub gets the same narrowed address that
    // UnsubscribeAll uses later.
    if (CDispatchBase* hub = GetDispatcher())
        hub->Subscribe(device, subscriptions_.back().Address(), this);
    return 0;
}

int CDispatchObject0::AddSubscription(int device, int id, int sid)
{
    // Only the low 16 bits of id and sid are kept: 65537 is stored as 1. Duplicates become
    // separate entries.
    subscriptions_.push_back(Subscription{uint16_t(id), uint16_t(sid), device});
    return 0;
}

int CDispatchObject0::AddSubscription(int device, uint32_t key)
{
    const Obj address = Obj::FromKey(key);
    return AddSubscription(device, address.id, address.sid);
}

int CDispatchObject0::Unsubscribe(int device, int id, int sid)
{
    // Narrowed as in AddSubscription, so that the comparison matches what was recorded.
    const Subscription wanted{uint16_t(id), uint16_t(sid), device};
    auto found = std::find(subscriptions_.begin(), subscriptions_.end(), wanted);
    if (found == subscriptions_.end())
        return 0;
    if (CDispatchBase* hub = GetDispatcher())
        hub->Unsubscribe(device, wanted.Address(), this);
    subscriptions_.erase(found);
    return 0;
}

int CDispatchObject0::SubscribeAll()
{
    CDispatchBase* hub = GetDispatcher();
    if (!hub)
        return subscriptions_.empty() ? 0 : -1;
    for (const Subscription& subscription : subscriptions_)
        hub->Subscribe(subscription.device, subscription.Address(), this);
    return 0;
}

int CDispatchObject0::UnsubscribeAll()
{
    CDispatchBase* hub = GetDispatcher();
    if (!hub)
        return subscriptions_.empty() ? 0 : -1;
    for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it)
        hub->Unsubscribe(it->device, it->Address(), this);
    return 0;
}

int CDispatchObject0::SetDispatcher(CDispatchBase* hub)
{
    // Has to happen while dispatcher_ still points to the old hub, because UnsubscribeAll finds
    // the hub through it.
    if (GetDispatcher())
        UnsubscribeAll();
    {
        // The lock ends before SubscribeAll, which takes the same non-recursive mutex through
        // GetDispatcher.
        std::lock_guard lock(dispatcherMutex_);
        dispatcher_ = hub;
    }
    if (hub)
        SubscribeAll();
    return 0;
}

int CDispatchObject0::SetDevice(int device)
{
    // Entries are removed by device and address, so this must precede the change of device.
    // Without a hub only the record changes.
    UnsubscribeAll();
    for (Subscription& subscription : subscriptions_)
        subscription.device = device;
    SubscribeAll();
    return 0;
}

int CDispatchObject0::GetDeviceType() const { return -1; }

std::string CDispatchObject0::Dump() const
{
    std::string out = "CDispatchObject0: \nhas subscribed: \n";
    for (const Subscription& subscription : subscriptions_)
        out += base::LogText("Dev: ", static_cast<uint32_t>(subscription.device), " ",
                             ObjectKeyToString(subscription.Address()), "\n");
    return out;
}

template <typename T>
int CDispatchObject0::Publish(int device, Obj key, const std::vector<T>& values, int flags,
                              bool asSender)
{
    // Works on a copy of the pointer, so dispatcherMutex_ is not held during PublishValue and a
    // receiver may call GetDispatcher.
    const base::WeakPtr<CDispatchBase> hubPointer = dispatcherPointer();
    const base::WeakPin<CDispatchBase> hub(hubPointer);
    if (!hub)
        return -1;
    return hub->PublishValue(device, key, values, flags, asSender ? this : nullptr);
}

// The template body is visible only here, so each element type must be instantiated here for other
// files to link.
template int CDispatchObject0::Publish<char>(int, Obj, const std::vector<char>&, int, bool);
template int CDispatchObject0::Publish<int>(int, Obj, const std::vector<int>&, int, bool);
template int CDispatchObject0::Publish<float>(int, Obj, const std::vector<float>&, int, bool);

} // namespace model

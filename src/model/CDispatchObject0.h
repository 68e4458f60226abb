#pragma once

// A subscriber of the dispatch hub: records what it subscribed to and keeps those
// subscriptions entered at whichever hub and device it is moved to. Values arrive through the
// CDispatchObject<T> parts of the same object.
//
// Threading: subscriptions and the hub are changed on the GUI thread. OnDispatch runs on the
// thread that publishes, so a subscriber may be called on a worker thread while the GUI thread
// destroys it. A class whose OnDispatch can run on another thread calls StopDispatch first in
// its destructor: from then on the hub skips it, and the call returns once calls running on
// other threads have returned (never destroy a subscriber while holding a lock its OnDispatch
// takes). ~CDispatchObject0 does the same, too late for members of derived classes.
// Construct CDispatchObject0 before the CDispatchObject<T> parts (list it first among bases).

#include "base/WeakPtr.h"
#include "model/ObjectO.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace model {

class CDispatchBase;
template <typename T>
class CDispatchObject;

struct Subscription {
    uint16_t id = 0;
    uint16_t sid = 0;
    int32_t device = 0;

    Obj Address() const { return Obj(id, sid); }
    friend bool operator==(const Subscription&, const Subscription&) = default;
};

class CDispatchObject0 : public base::WeakTarget {
public:
    CDispatchObject0() = default;
    // A copy has the same hub and record but is not entered at the hub.
    CDispatchObject0(const CDispatchObject0& other);
    CDispatchObject0& operator=(const CDispatchObject0&) = delete;
    virtual ~CDispatchObject0();

    // Records the subscription and enters it at the hub (when one is set).
    int Subscribe(int device, int id, int sid);
    // Records the subscription only; SubscribeAll or SetDispatcher enter it later.
    int AddSubscription(int device, int id, int sid);
    int AddSubscription(int device, uint32_t key);
    // Removes the first matching subscription from the hub and the record; 0 also without one.
    int Unsubscribe(int device, int id, int sid);
    // Enter / remove every recorded subscription at the hub; -1 without a hub when there are
    // subscriptions. The record stays.
    int SubscribeAll();
    int UnsubscribeAll();

    // Moves every subscription to hub (which may be null).
    virtual int SetDispatcher(CDispatchBase* hub);
    // Moves every subscription to device.
    int SetDevice(int device);
    virtual int GetDeviceType() const;
    virtual std::string Dump() const;

    CDispatchBase* GetDispatcher() const;
    const std::vector<Subscription>& GetSubscriptions() const { return subscriptions_; }

    void StopDispatch() { Retire(); }

    // The part of this object that receives values of type T (char, int, float), or null: what a
    // cross-cast to CDispatchObject<T> gives, known once the part is built.
    template <typename T>
    CDispatchObject<T>* Receiver() const
    {
        return static_cast<CDispatchObject<T>*>(receivers_[receiverIndex<T>()].load(std::memory_order_acquire));
    }

    // Publishes values through the hub, as sender when asSender is true; the hub's result, or
    // -1 without a hub.
    template <typename T>
    int Publish(int device, Obj key, const std::vector<T>& values, int flags, bool asSender);

private:
    template <typename T>
    friend class CDispatchObject;

    template <typename T>
    static constexpr int receiverIndex()
    {
        static_assert(std::is_same_v<T, char> || std::is_same_v<T, int> || std::is_same_v<T, float>);
        return std::is_same_v<T, char> ? 0 : std::is_same_v<T, int> ? 1 : 2;
    }

    base::WeakPtr<CDispatchBase> dispatcherPointer() const;

    mutable std::mutex dispatcherMutex_;
    base::WeakPtr<CDispatchBase> dispatcher_;
    std::vector<Subscription> subscriptions_;
    // Set by the CDispatchObject<T> parts while they live; a copy starts without them.
    std::atomic<void*> receivers_[3] = {};
};

} // namespace model

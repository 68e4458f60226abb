#pragma once

// The receiving end of a subscriber for values of element type T (char, int, float). A class
// derives from CDispatchObject0 and from the CDispatchObject<T> of every type it wants; the
// hub calls OnDispatch for each value of type T that concerns one of the owner's
// subscriptions, on the publishing thread. See CDispatchObject0 for the threading contract.

#include "model/CDispatchObject0.h"

#include <atomic>
#include <type_traits>
#include <vector>

namespace model {

template <typename T>
class CDispatchObject {
public:
    // owner: the CDispatchObject0 part of the same object.
    explicit CDispatchObject(CDispatchObject0* owner)
        : owner_(owner)
    {
        if (owner_)
            slot().store(this, std::memory_order_release);
    }
    CDispatchObject(const CDispatchObject&) = delete;
    CDispatchObject& operator=(const CDispatchObject&) = delete;
    virtual ~CDispatchObject()
    {
        if (owner_)
            slot().store(nullptr, std::memory_order_release);
    }

    // object is the device's own object or a temporary living only during the call.
    virtual void OnDispatch(int device, ObjectO* object, int flags) = 0;

    CDispatchObject0* GetOwner() const { return owner_; }

    int NotifyChars(int device, Obj key, const std::vector<char>& values, int flags, bool asSender)
        requires std::is_same_v<T, char>
    {
        return owner_->Publish(device, key, values, flags, asSender);
    }
    int NotifyI32s(int device, Obj key, const std::vector<int>& values, int flags, bool asSender)
        requires std::is_same_v<T, int>
    {
        return owner_->Publish(device, key, values, flags, asSender);
    }
    int NotifyFloats(int device, Obj key, const std::vector<float>& values, int flags, bool asSender)
        requires std::is_same_v<T, float>
    {
        return owner_->Publish(device, key, values, flags, asSender);
    }

private:
    std::atomic<void*>& slot() { return owner_->receivers_[CDispatchObject0::receiverIndex<T>()]; }

    CDispatchObject0* owner_;
};

} // namespace model

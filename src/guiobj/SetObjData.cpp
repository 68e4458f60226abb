/*
 * Delivers one changed element to a parameter's subscribers, storing it in the device's list when
 * that is allowed. The subscribers are looked up first, then the stored parameter. Depending on
 * what is found, the hub is notified with the stored parameter, with a changed copy of it, or with
 * a one-element stand-alone parameter.
 */
#include "guiobj/SetObjData.h"

#include "model/ObjectList.h"

#include <typeinfo>

namespace guiobj {

namespace {

template <typename U>
int NotifyStandAlone(model::CDispatchBase& hub, const model::SubscriberSet& set, int device, uint32_t key,
                     const U& value, int flags, model::CDispatchObject0* sender)
{
    const model::Obj address = model::Obj::FromKey(key);
    model::ObjectT<U> standAlone(address.id, address.sid);
    standAlone.data.assign(1, value);
    return hub.Notify<U>(set, device, &standAlone, flags | model::DispatchFlag::Temporary, sender);
}

} // namespace

template <typename U>
int SetObjData(model::CDispatchBase* hub, int device, uint32_t key, const U& value, int index, int flags,
               model::CDispatchObject0* sender)
{
    if (key == 0)
        return 0;
    if (!hub)
        return -1;
    const model::Obj address = model::Obj::FromKey(key);
    model::SubscriberSet set;
    // With SkipObjectSet the set stays empty and goes to Notify like that.
    if (!(flags & model::DispatchFlag::SkipObjectSet))
        set = hub->FindSubscribers(device, address);
    if (!hub->IsStoreEnabled())
        return NotifyStandAlone(*hub, set, device, key, value, flags, sender);
    // Holding the shared pointer keeps the list alive while the raw pointer found in it is used
    // below.
    const std::shared_ptr<model::ObjectList> list = hub->FindObjectList(device);
    model::ObjectO* found = list ? list->FindObject(key) : nullptr;
    // The exact type is compared, so an object of a class derived from ObjectT<U> also takes the
    // stand-alone path.
    if (!found || typeid(*found) != typeid(model::ObjectT<U>))
        return NotifyStandAlone(*hub, set, device, key, value, flags, sender);
    auto* parameter = static_cast<model::ObjectT<U>*>(found);
    // NoStore wins over Force; Force only overrides a parameter that is not writeable.
    const bool mayStore = !(flags & model::DispatchFlag::NoStore)
                          && (parameter->IsWriteable() || (flags & model::DispatchFlag::Force));
    if (mayStore) {
        if (!parameter->SetAt(value, index))
            return hub->Notify<U>(set, device, parameter, flags, sender);
    }
    // The copy carries the new value among the parameter's other elements, so a value that may not
    // be stored leaves the list's parameter unchanged.
    model::ObjectT<U> copy(*parameter);
    copy.SetAt(value, index);
    return hub->Notify<U>(set, device, &copy, flags, sender);
}

// The template body is in this source file, so other sources can link to these three element types
// only.
template int SetObjData<char>(model::CDispatchBase*, int, uint32_t, const char&, int, int, model::CDispatchObject0*);
template int SetObjData<int>(model::CDispatchBase*, int, uint32_t, const int&, int, int, model::CDispatchObject0*);
template int SetObjData<float>(model::CDispatchBase*, int, uint32_t, const float&, int, int, model::CDispatchObject0*);

} // namespace guiobj

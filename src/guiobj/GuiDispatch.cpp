/*
 * Brings published values to a GUI object on the GUI thread. OnDispatch either shows a value at
 * once or leaves it in the owner's mailbox, and RefreshFromHub reads the current values again
 * through the same handler.
 */
#include "guiobj/GuiDispatch.h"

#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"

#include <typeinfo>

namespace guiobj {

template <typename U>
void GuiDispatch<U>::OnDispatch(int device, model::ObjectO* object, int flags)
{
    if (!object)
        return;
    if (DeliveryMailbox::OnGuiThread()) {
        // An older value of this parameter may still wait in the mailbox; left there, it would be
        // delivered after this one and show stale data.
        base_->Mailbox().Discard(*this, device, object->Key());
        OnGuiDispatch(device, *object, flags);
        return;
    }
    base_->Mailbox().Post(*this, device, *object, flags);
}

template <typename U>
bool GuiDispatch<U>::RefreshFromHub()
{
    model::CDispatchBase* hub = base_->GetDispatcher();
    if (!hub)
        return true;
    // The loop runs over its own copy, so a handler that changes the subscriptions does not
    // disturb it.
    const std::vector<model::Subscription> subscriptions = base_->GetSubscriptions();
    for (const model::Subscription& subscription : subscriptions) {
        const std::shared_ptr<model::ObjectList> list = hub->FindObjectList(subscription.device);
        // A copy: answers may be stored into the parameter on a worker meanwhile.
        const std::unique_ptr<model::ObjectO> parameter = list ? list->CopyObject(subscription.Address().Key()) : nullptr;
        // The null test must come first, since typeid of a dereferenced null pointer throws.
        // Comparing exact types also skips classes derived from ObjectT<U>.
        if (!parameter || typeid(*parameter) != typeid(model::ObjectT<U>))
            continue;
        OnGuiDispatch(subscription.device, *parameter, model::DispatchFlag::FullUpdate);
    }
    return true;
}

// The header declares these instantiations extern, so a further dispatch type needs a line in both
// places.
template class GuiDispatch<char>;
template class GuiDispatch<int>;
template class GuiDispatch<float>;

} // namespace guiobj

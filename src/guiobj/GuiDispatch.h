#pragma once

// The receiving part of a value-bearing GUI object for values of dispatch type U (char, int,
// float). Values published on the GUI thread are handed to OnGuiDispatch at once; values
// published on any other thread wait in the object's mailbox and reach OnGuiDispatch on the
// GUI thread, only the newest per (device, parameter). Kinds implement OnGuiDispatch and show
// the value with their widget's signals blocked (QSignalBlocker), so that only a user's change
// of the widget reaches SetValue and is published.
//
// Threading: OnDispatch may run on any thread while the object lives; OnGuiDispatch and
// Refresh run on the GUI thread. The destructor stops deliveries before the kind's parts go.

#include "guiobj/CBase.h"
#include "model/CDispatchObject.h"

namespace guiobj {

template <typename U>
class GuiDispatch : public model::CDispatchObject<U>, private DeliveryTarget {
public:
    explicit GuiDispatch(CBase* owner) : model::CDispatchObject<U>(owner), base_(owner) {}
    ~GuiDispatch() override { base_->StopDispatch(); }

    void OnDispatch(int device, model::ObjectO* object, int flags) final;

    // The kind's handler of one value: show it (and the error mark). 0, or -1 when the
    // object's element is not among the parameter's values.
    virtual int OnGuiDispatch(int device, const model::ObjectO& object, int flags) = 0;

    // Hands every subscribed parameter of exactly class ObjectT<U> that the hub's device lists
    // hold to OnGuiDispatch with the full-update flag. True.
    bool RefreshFromHub();

private:
    void Deliver(int device, const model::ObjectO& object, int flags) override
    {
        OnGuiDispatch(device, object, flags);
    }

    CBase* base_;
};

extern template class GuiDispatch<char>;
extern template class GuiDispatch<int>;
extern template class GuiDispatch<float>;

} // namespace guiobj

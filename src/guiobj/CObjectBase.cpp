/*
 * Steps a value within its range, writes values to the hub under the owner's subscriptions and
 * reads the value attributes of a control. Increment and Decrement share Step, which hands the
 * clamped result to the kind's own SetValue; the kind shows it and publishes it through
 * PublishToDevice. InitRange also gives the object its caption, which FollowLanguage translates
 * anew later.
 */
#include "guiobj/CObjectBase.h"

#include "base/NumberText.h"
#include "guiobj/KindAttributes.h"
#include "model/CDispatchBase.h"
#include "guiobj/StrTo.h"
#include "shell/Translation.h"

#include <algorithm>
#include <cmath>

namespace guiobj {

void CObjectBase0::ShowCaption(const std::string& name)
{
    // The untranslated name is kept so that a later change of language starts from it and not from
    // words already translated.
    caption_ = name;
    shownCaption_ = shell::Translate(name);
    SetLabel(shownCaption_.c_str());
}

void CObjectBase0::FollowLanguage()
{
    const std::string words = shell::Translate(caption_);
    if (caption_.empty() || words == shownCaption_ || !ShowsText(shownCaption_))
        return;
    shownCaption_ = words;
    SetLabel(shownCaption_.c_str());
}

template <typename T>
typename CObjectBase<T>::Raw CObjectBase<T>::Step(bool up)
{
    const Raw result = StepResult<T>(GetValue(), step, IsFactor, up);
    // The minimum is applied first and the maximum last: with minimum 10 and maximum 5, a result
    // of 7 becomes 10 and then 5.
    const Raw clamped = std::min(std::max(result, GetMin()), GetMax());
    SetValue(clamped);
    // Reads the value back, so the caller gets what the object holds after SetValue, which need
    // not be the number passed in.
    return GetValue();
}

template <typename T>
typename CObjectBase<T>::Raw CObjectBase<T>::Increment()
{
    return Step(true);
}

template <typename T>
typename CObjectBase<T>::Raw CObjectBase<T>::Decrement()
{
    return Step(false);
}

template <typename T>
int CObjectBase<T>::PublishToDevice(Raw value)
{
    CBase& owner = Owner();
    const auto& subscriptions = owner.GetSubscriptions();
    if (subscriptions.empty())
        return 0;
    const model::Subscription first = subscriptions.front();
    const U dispatched = static_cast<U>(value);
    model::CDispatchBase* hub = owner.GetDispatcher();
    // A missing hub gives -1 here, while PublishListTo answers 0 for it.
    return hub ? hub->SetObjData<U>(first.device, first.Address(), dispatched, elem, 0, &owner) : -1;
}

template <typename T>
int CObjectBase<T>::PublishListTo(size_t which, const std::vector<U>& values, std::optional<int> device)
{
    CBase& owner = Owner();
    const auto& subscriptions = owner.GetSubscriptions();
    model::CDispatchBase* hub = owner.GetDispatcher();
    if (which >= subscriptions.size() || !hub)
        return 0;
    const model::Subscription target = subscriptions[which];
    return hub->PublishValue<U>(device.value_or(target.device), target.Address(), values, 0, &owner);
}

template <typename T>
bool CObjectBase<T>::InitRange(const CInit& descriptor, CObjectBase<T>& object)
{
    Raw value{};
    // A limit is set just when its text reads as T; otherwise the object keeps the limit it had.
    if (const std::string* text = descriptor.FindParam("SetMax"); text && StrTo<T>(*text, value))
        object.SetMax(value);
    if (const std::string* text = descriptor.FindParam("SetMin"); text && StrTo<T>(*text, value))
        object.SetMin(value);
    if (const std::string* text = descriptor.FindParam("SetIncDec")) {
        object.hasStep = true;
        StrTo<float>(*text, object.step);
    }
    // This flag and the read-only ones count by presence, whatever their text says.
    if (descriptor.FindParam("IsFactor"))
        object.IsFactor = true;
    if (descriptor.FindParam("Readonly"))
        object.SetReadOnly(true);
    if (descriptor.FindParam("readonly"))
        object.SetReadOnly(true);
    if (const std::string* text = descriptor.FindParam("elem"))
        object.elem = base::ScanInt(*text);
    object.ShowCaption(descriptor.name);
    return true;
}

template <typename T>
bool CObjectBase<T>::InitAddVal(const CInit& descriptor, CObjectBase<T>& object)
{
    // AddVal may occur several times, so the whole list is walked; FindParam would give the first
    // entry alone.
    for (const auto& [name, entry] : descriptor.params) {
        if (name != "AddVal")
            continue;
        for (const auto& [valueText, text] : SplitValueList(entry)) {
            // Starts from zero for each pair, so an unreadable value text can't take over the
            // value of the pair before it.
            Raw value{};
            StrTo<T>(valueText, value);
            object.AddVal(value, shell::Translate(text).c_str());
        }
    }
    return true;
}

// The member templates are defined in this file, so an element type used elsewhere needs its line
// here, matching the extern list in the header; without it linking fails.
template class CObjectBase<char>;
template class CObjectBase<int>;
template class CObjectBase<float>;
template class CObjectBase<spec_dataobj::gain>;
template class CObjectBase<spec_dataobj::quali>;
template class CObjectBase<spec_dataobj::temp>;
template class CObjectBase<spec_dataobj::voltage>;

} // namespace guiobj

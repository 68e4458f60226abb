#pragma once

// The value side of a value-bearing GUI object of element type T (char, int, float or one of
// the fixed-point types of spec_dataobj, whose values are raw integers): get, set, range,
// steps, caption and value lists, and the common readers of the value attributes. A kind
// derives CBaseT<W>, GuiDispatch<DispatchOf<T>> and CObjectBase<T>, in this order.
// GUI thread only.

#include "guiobj/CBase.h"
#include "guiobj/CInit.h"
#include "guiobj/ElementType.h"
#include "model/SubscriberViews.h"

#include <optional>
#include <string>
#include <vector>

namespace guiobj {

class CObjectBase0 {
public:
    explicit CObjectBase0(CBase* owner) : owner_(owner) {}
    CObjectBase0(const CObjectBase0&) = delete;
    CObjectBase0& operator=(const CObjectBase0&) = delete;
    virtual ~CObjectBase0() = default;

    // The caption or text, null when the kind has none.
    virtual const char* GetLabel() const = 0;
    // 0 when the kind shows a caption, -1 when it has none.
    virtual int SetLabel(const char* text) = 0;
    virtual void ClearVals() {}
    virtual void SetReadOnly(bool /*readOnly*/) {}
    virtual bool IsEnabled() const { return false; }

    CBase& Owner() const { return *owner_; }

    // The control's name as caption: its words in the language chosen, the name itself where
    // the translation table has none.
    void ShowCaption(const std::string& name);
    // A language chosen meanwhile: the caption in its words, while it still shows (a text kind
    // shows its values in its place, a button with a picture none).
    void FollowLanguage();

    float step = 0.0f;     // increment of Increment/Decrement, in shown units
    bool IsFactor = false; // the step multiplies and divides
    bool hasStep = false;  // a step was given
    int elem = 0;          // which element of the parameter's values the object shows and writes

protected:
    // Whether the object shows text now; kinds that show a caption say.
    virtual bool ShowsText(const std::string& /*text*/) const { return false; }

private:
    CBase* owner_;
    std::string caption_;      // the control's name given as caption
    std::string shownCaption_; // its words as shown
};

// The plain int and float value interfaces are what the hub hands the device handlers when
// a parameter's limit changes; the others are not collected.
struct NoRangeView {};
template <typename T>
struct RangeViewFor {
    using type = NoRangeView;
};
template <>
struct RangeViewFor<int> {
    using type = model::ValueRangeView<int>;
};
template <>
struct RangeViewFor<float> {
    using type = model::ValueRangeView<float>;
};

template <typename T>
class CObjectBase : public CObjectBase0, public RangeViewFor<T>::type {
public:
    using Raw = RawOf<T>;
    using U = DispatchOf<T>;

    using CObjectBase0::CObjectBase0;

    virtual Raw GetValue() const = 0;
    // Shows value and publishes it (kinds call PublishToDevice last).
    virtual void SetValue(Raw value) = 0;
    virtual Raw GetMax() const = 0;
    virtual void SetMax(Raw value) = 0;
    virtual Raw GetMin() const = 0;
    virtual void SetMin(Raw value) = 0;
    // The value after one step up or down (times or divided by the step with IsFactor),
    // clamped to the range; the maximum wins when the range is inverted.
    virtual Raw Increment();
    virtual Raw Decrement();
    // The device handlers' step down (through the hub's collection of value interfaces).
    void StepDown() { Decrement(); }
    virtual void AddVal(Raw /*value*/, const char* /*text*/) {}
    // Used by list kinds: select an entry by position; show a value without publishing it.
    virtual void SelectByPosition(int /*position*/) {}
    virtual void ShowWithoutPublish(int /*value*/) {}

    // Writes value to element `elem` of the first subscription's parameter with this object as
    // sender; 0 and nothing written without a subscription.
    int PublishToDevice(Raw value);
    // Writes values from element 0 on to the parameter of subscription `which`, under that
    // subscription's device or under `device` when given, with this object as sender; 0 and
    // nothing written without that subscription.
    int PublishListTo(size_t which, const std::vector<U>& values, std::optional<int> device = std::nullopt);

    // Common value attributes: SetMax, SetMin, SetIncDec, IsFactor, Readonly, readonly, elem,
    // then the control's name as caption. True.
    static bool InitRange(const CInit& descriptor, CObjectBase<T>& object);
    // Every AddVal entry's value/text pairs, in file order. True.
    static bool InitAddVal(const CInit& descriptor, CObjectBase<T>& object);

    // Whether elem names one of count values.
    bool HasElement(int count) const { return elem >= 0 && elem < count; }

private:
    Raw Step(bool up);
};

extern template class CObjectBase<char>;
extern template class CObjectBase<int>;
extern template class CObjectBase<float>;
extern template class CObjectBase<spec_dataobj::gain>;
extern template class CObjectBase<spec_dataobj::quali>;
extern template class CObjectBase<spec_dataobj::temp>;
extern template class CObjectBase<spec_dataobj::voltage>;

} // namespace guiobj

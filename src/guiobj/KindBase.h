#pragma once

// The common frame of every value-bearing GUI object kind K over widget W and element type T
// (a ValueObject). It gives the kinds the skeleton of incoming values (error mark, limits on a
// full update, then the kind's display step), the common reading order of the attributes and the
// handler of the widget's user action. GUI thread only.

#include "guiobj/KindValue.h"
#include "guiobj/ValueObject.h"
#include "model/DispatchFlags.h"
#include "model/ObjectT.h"

#include <QVariant>

namespace guiobj {

template <typename K, typename W, typename T>
class KindBase : public ValueObject<K, W, T> {
public:
    using Raw = RawOf<T>;
    using U = DispatchOf<T>;
    using Param = model::ObjectT<U>;

    // Binds, refreshes and reads the common value attributes (the order every reader starts
    // with); kinds read their own attributes after it.
    bool Init(int device, const CInit& descriptor) override
    {
        InitCommon(device, descriptor);
        return true;
    }
    int OnGuiDispatch(int, const model::ObjectO& object, int flags) override
    {
        this->SetErrorMark(flags);
        const Param* parameter = TakeParameter(object, flags);
        return parameter ? static_cast<K*>(this)->ShowParameter(*parameter) : -1;
    }

    // The parameter of an incoming value, its limits applied on a full update; null when it
    // is of another class.
    const Param* TakeParameter(const model::ObjectO& object, int flags)
    {
        const auto* parameter = dynamic_cast<const Param*>(&object);
        if (parameter && (flags & model::DispatchFlag::FullUpdate))
            static_cast<K*>(this)->ApplyLimits(*parameter);
        return parameter;
    }

    // The limits of a full update, through the value interface.
    void ApplyLimits(const Param& parameter)
    {
        CObjectBase<T>& values = *this;
        values.SetMin(static_cast<Raw>(parameter.min));
        values.SetMax(static_cast<Raw>(parameter.max));
    }

protected:
    void InitCommon(int device, const CInit& descriptor)
    {
        CBase::Init(device, descriptor);
        this->Refresh();
        CObjectBase<T>::InitRange(descriptor, *this);
    }

    // The display step of kinds that show one element: -1 when the element is not there.
    int ShowParameter(const Param& parameter)
    {
        if (!this->HasElement(parameter.GetCount()))
            return -1;
        static_cast<K*>(this)->ShowRaw(static_cast<Raw>(parameter.data[this->elem]));
        return 0;
    }

    // The user changed the widget: its number in shown units becomes the new value.
    void OnUserValue(double shown)
    {
        CObjectBase<T>& values = *this;
        values.SetValue(ShownToRaw<T>(shown));
    }
    void OnUserData(const QVariant& data) { OnUserValue(data.toDouble()); }

    // Shows raw and publishes it (the common body of SetValue).
    void ShowAndPublish(Raw raw)
    {
        static_cast<K*>(this)->ShowRaw(raw);
        this->PublishToDevice(raw);
    }
};

// Kinds that show no range: value, minimum and maximum are 0 and limits are ignored.
template <typename K, typename W, typename T>
class RangelessKind : public KindBase<K, W, T> {
public:
    using Raw = RawOf<T>;
    Raw GetValue() const override { return Raw{}; }
    Raw GetMax() const override { return Raw{}; }
    void SetMax(Raw) override {}
    Raw GetMin() const override { return Raw{}; }
    void SetMin(Raw) override {}
};

// Declares (EXTERN) or makes (INSTANTIATE) the seven members of a kind template, in the order
// char, int, float, gain, quali, temp, voltage.
#define SV_KIND_MEMBERS(prefix, K)                                                                         \
    prefix template class K<char, char>;                                                                   \
    prefix template class K<int, int>;                                                                     \
    prefix template class K<float, float>;                                                                 \
    prefix template class K<spec_dataobj::gain, int>;                                                      \
    prefix template class K<spec_dataobj::quali, int>;                                                     \
    prefix template class K<spec_dataobj::temp, int>;                                                      \
    prefix template class K<spec_dataobj::voltage, int>;
#define SV_EXTERN_KIND(K) SV_KIND_MEMBERS(extern, K)
#define SV_INSTANTIATE_KIND(K) SV_KIND_MEMBERS(, K)

} // namespace guiobj

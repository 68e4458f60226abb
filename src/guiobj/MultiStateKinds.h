#pragma once

// The multi-state button kinds: an n-state button, whose states each stand for one value of
// the bound element, and a 2-to-2 mux, bound to two neighbouring parameters, whose eight states
// each write a pair of mux words. A click steps to the next state and publishes it; a value
// from the device selects the state that carries it, publishing nothing. GUI thread only.

#include "guiobj/KindBase.h"
#include "guiobj/MuxKeyTable.h"
#include "widgets/NStateButton.h"

#include <array>

namespace guiobj {

// The shared value side: the current state's value is the value, and the range.
template <typename K, typename W, typename T>
class MultiStateKind : public KindBase<K, W, T> {
public:
    using Raw = RawOf<T>;

    MultiStateKind()
    {
        W::WhenAction = [this] { OnAction(); };
    }

    Raw GetValue() const override { return ShownToRaw<T>(W::GetData().toDouble()); }
    Raw GetMax() const override { return GetValue(); }
    Raw GetMin() const override { return GetValue(); }
    void SetMax(Raw) override {}
    void SetMin(Raw) override {}

    // The widget's number of a value: integers stay integers, the rest go through single
    // precision.
    static QVariant StateNumber(Raw raw)
    {
        if constexpr (std::is_same_v<Raw, char>)
            return QVariant(static_cast<int>(static_cast<signed char>(raw)));
        else if constexpr (std::is_same_v<T, int>)
            return QVariant(raw);
        else
            return QVariant(RawToWidget<T>(raw));
    }
    void ShowRaw(Raw raw) { W::SetData(StateNumber(raw)); }

private:
    // After a click moved the widget on: publish the new state's value. Nothing while the
    // button has no state.
    void OnAction()
    {
        const QVariant data = W::GetData();
        if (data.isValid())
            this->SetValue(ShownToRaw<T>(data.toDouble()));
    }
};

template <typename T, typename U>
class CNStateButtonObj : public MultiStateKind<CNStateButtonObj<T, U>, MyNStateButton, T> {
public:
    static constexpr const char* kTypeName = "NSTATEBUTTON";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    void ClearVals() override { this->NStateButton::ClearVals(); }
    void SetReadOnly(bool readOnly) override { this->SetEditable(!readOnly); }
    bool IsEnabled() const override { return !this->IsEditable(); }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    void FitTextsToBox() override { this->SetFitToBox(true); }
    // Fills looks 1 to 4 from base_1.png to base_4.png.
    void LoadStyle(const std::string& base, QPoint hot1, QPoint hot2);

    const StyleLooks& Looks() const { return looks; }

private:
    void readStates(const CInit& descriptor);

    StyleLooks looks;
};

template <typename T, typename U>
class CMux2to2Obj : public MultiStateKind<CMux2to2Obj<T, U>, My2NStateButton, T> {
public:
    static constexpr const char* kTypeName = "MUX2TO2";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;
    // Selects the state of raw's state number and publishes that state's two words.
    void SetValue(Raw raw) override;
    void AddVal(Raw raw, const char* text) override;

private:
    std::array<int, 2> words{}; // the last word of each parameter
};

SV_EXTERN_KIND(CNStateButtonObj)
SV_EXTERN_KIND(CMux2to2Obj)

} // namespace guiobj

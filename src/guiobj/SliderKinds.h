#pragma once

// The slider kinds: a plain bar slider and an image slider. A slider moves in whole shown
// units (raw / scale); a value from the device moves it without publishing, a user's move
// publishes the raw value of the new position. The image slider is as large as its pictures and
// keeps that size when its page is zoomed (the page still moves it). GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/CSlider.h"
#include "widgets/CSliderCtrl.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace guiobj {

// The value operations both slider kinds share, over slider widget W.
template <typename K, typename W, typename T>
class SliderKind : public KindBase<K, W, T> {
public:
    using Raw = RawOf<T>;

    SliderKind()
    {
        W::MinMax(0, 100);
        W::SetData(QVariant(0));
        W::WhenAction = [this] { this->OnUserData(W::GetData()); };
    }

    Raw GetValue() const override { return ShownToRaw<T>(W::GetData().toDouble()); }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    Raw GetMax() const override { return WholeUnitsToRaw<T>(W::GetMax()); }
    void SetMax(Raw raw) override { W::MinMax(widgetMin(), RawToWholeUnits<T>(raw)); }
    Raw GetMin() const override { return WholeUnitsToRaw<T>(widgetMin()); }
    void SetMin(Raw raw) override { W::MinMax(RawToWholeUnits<T>(raw), widgetMax()); }
    // A read-only slider ignores the mouse and the keys.
    void SetReadOnly(bool readOnly) override { W::SetEditable(!readOnly); }

    void ShowRaw(Raw raw) { W::SetData(QVariant(TruncateTo<int>(RawToWidget<T>(raw)))); }

private:
    int widgetMin() const { return W::GetMin(); }
    int widgetMax() const { return W::GetMax(); }
};

template <typename T, typename U>
class CSliderObj : public SliderKind<CSliderObj<T, U>, CSlider, T> {
public:
    static constexpr const char* kTypeName = "SLIDER";
    bool Init(int device, const CInit& descriptor) override;
};

template <typename T, typename U>
class CSlider2Obj : public SliderKind<CSlider2Obj<T, U>, CSliderCtrl, T> {
public:
    static constexpr const char* kTypeName = "SLIDER2";
    bool Init(int device, const CInit& descriptor) override;
};

SV_EXTERN_KIND(CSliderObj)
SV_EXTERN_KIND(CSlider2Obj)

} // namespace guiobj

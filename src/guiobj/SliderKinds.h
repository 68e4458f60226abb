#pragma once

// The slider kinds: a plain bar slider and an image slider. A slider moves in whole shown
// units (raw / scale); a value from the device moves it without publishing, a user's move
// publishes the raw value of the new position. GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/CSlider.h"
#include "widgets/CSliderCtrl.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace guiobj {

// A widget bound (whole shown units) as a raw value, kept within the raw type.
template <typename T>
RawOf<T> SliderBoundToRaw(int bound)
{
    using Raw = RawOf<T>;
    if constexpr (std::is_same_v<Raw, float>)
        return static_cast<float>(bound);
    else if constexpr (std::is_same_v<Raw, char>)
        return static_cast<char>(static_cast<signed char>(bound & 0xFF));
    else
        return static_cast<Raw>(std::clamp<int64_t>(int64_t{bound} * ValueTraits<T>::kScale,
                                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A raw value as a widget bound.
template <typename T>
int RawToSliderBound(RawOf<T> raw)
{
    if constexpr (std::is_same_v<RawOf<T>, float>)
        return TruncateTo<int>(raw);
    else
        return static_cast<int>(raw) / ValueTraits<T>::kScale;
}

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
    Raw GetMax() const override { return SliderBoundToRaw<T>(W::GetMax()); }
    void SetMax(Raw raw) override { W::MinMax(widgetMin(), RawToSliderBound<T>(raw)); }
    Raw GetMin() const override { return SliderBoundToRaw<T>(widgetMin()); }
    void SetMin(Raw raw) override { W::MinMax(RawToSliderBound<T>(raw), widgetMax()); }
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

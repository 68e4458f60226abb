#pragma once

// The delay kind: an edit field for a delay the bound parameter holds in samples, shown and
// typed in metres, feet, milliseconds or samples at the device's sample rate. The unit comes
// from a small list framed into the field, or is fixed by the description and written into
// the text. Every value that reaches the field is converted from samples, every value the
// field delivers is converted back before it is published. GUI thread only.

#include "maths/DelayUnits.h"
#include "guiobj/EditKind.h"
#include "guiobj/FrameUnit.h"

#include "widgets/LazyPopupComboBox.h"

namespace guiobj {

template <typename T, typename U>
class CDelayObj : public CEditObj<T, U> {
public:
    static constexpr const char* kTypeName = "DELAY";
    using Raw = RawOf<T>;

    CDelayObj();
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    Raw GetValue() const override { return ToSamples(this->GetNumber(), SelectedUnit()); }
    void SetValue(Raw raw) override;
    Raw GetMax() const override { return maximum; }
    void SetMax(Raw raw) override;
    Raw GetMin() const override { return minimum; }
    void SetMin(Raw raw) override;

    // A delay x in unit as samples in T's raw form; FromSamples the other way.
    Raw ToSamples(double x, int unit) const;
    double FromSamples(Raw raw, int unit) const;

    int SelectedUnit() const;
    double SampleRate() const { return sampleRate; }
    const FrameUnit<widgets::LazyPopupComboBox>& UnitList() const { return unitList; }
    FrameUnit<widgets::LazyPopupComboBox>& UnitList() { return unitList; }

private:
    void OnCommit() { SetValue(ToSamples(this->GetNumber(), SelectedUnit())); }
    void OnUnitChange();
    void selectUnit(int unit);
    // The step of the frame in samples: the configured step in unit (fixed-point types divided
    // back by their scale).
    float stepInSamples(int unit) const;

    FrameUnit<widgets::LazyPopupComboBox> unitList;
    int rememberedUnit = maths::kDelayMilliseconds;
    Raw minimum{};
    Raw maximum{};
    float configuredStep = 0.0f;
    double sampleRate = maths::kDefaultSampleRate;
};

SV_EXTERN_KIND(CDelayObj)

} // namespace guiobj

#pragma once

// The edit kind: one element shown as a number in an edit field with spin buttons, through a
// converter chosen by the control's unit. A typed value is published when the field loses the
// keyboard focus (clamped to the field's range); spin buttons, arrow keys and the wheel step
// the value and publish every step. GUI thread only.

#include "guiobj/EditConverters.h"
#include "guiobj/KindBase.h"
#include "guiobj/MyEditDoubleSpin.h"

#include <QFont>

namespace guiobj {

template <typename T, typename U>
class CEditObj : public KindBase<CEditObj<T, U>, MyEditDoubleSpin, T> {
public:
    static constexpr const char* kTypeName = "EDIT";
    using Raw = RawOf<T>;

    CEditObj();
    bool Init(int device, const CInit& descriptor) override;
    void SetZoom(float factor) override;
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    void SetReadOnly(bool readOnly) override;
    bool IsEnabled() const override { return this->isReadOnly(); }
    Raw GetValue() const override { return ShownToRaw<T>(this->GetNumber()); }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    Raw GetMax() const override { return ShownToRaw<T>(this->MyEditDouble::GetMax()); }
    void SetMax(Raw raw) override { this->MinMax(this->MyEditDouble::GetMin(), RawToWidget<T>(raw)); }
    Raw GetMin() const override { return ShownToRaw<T>(this->MyEditDouble::GetMin()); }
    void SetMin(Raw raw) override { this->MinMax(RawToWidget<T>(raw), this->MyEditDouble::GetMax()); }

    void ShowRaw(Raw raw) { this->SetData(QVariant(RawToWidget<T>(raw))); }
    // Chooses the converter for a unit text and shows the value through it.
    void SetUnit(const std::string& unit);

protected:
    EditConverters& Converters() { return converters; }

private:
    void OnCommit() { SetValue(ShownToRaw<T>(this->GetNumber())); }
    void OnSpin(bool upwards);
    void readLook(const CInit& descriptor);
    void readSpinImages(const CInit& descriptor);

    EditConverters converters;
    float zoom = 1.0f;
    int baseHeight;
    QFont editFont;
};

SV_EXTERN_KIND(CEditObj)

} // namespace guiobj

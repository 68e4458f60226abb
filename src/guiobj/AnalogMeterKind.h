#pragma once

// The analog meter kind: one element shown by the needle of a round dial. Display only. The
// range is kept in whole shown units; the dial's minimum takes the exact value.
// GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/DialMeter.h"

namespace guiobj {

template <typename T, typename U>
class CAnalogMeterObj : public KindBase<CAnalogMeterObj<T, U>, DialMeter, T> {
public:
    static constexpr const char* kTypeName = "ANALOGMETER";
    using Raw = RawOf<T>;

    CAnalogMeterObj()
    {
        this->DialMeter::SetMin(0);
        this->SetData(QVariant(0.0));
        this->DialMeter::SetMax(100);
    }

    bool Init(int device, const CInit& descriptor) override;
    int SetLabel(const char* text) override
    {
        this->SetCaption(QString::fromUtf8(text ? text : ""));
        return -1;
    }
    void SetReadOnly(bool readOnly) override { this->SetEditable(!readOnly); }
    bool IsEnabled() const override { return this->IsEditable(); }
    Raw GetValue() const override { return ShownToRaw<T>(this->GetData().toDouble()); }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    Raw GetMax() const override { return WholeUnitsToRaw<T>(maximum); }
    void SetMax(Raw raw) override
    {
        maximum = RawToWholeUnits<T>(raw);
        this->DialMeter::SetMax(maximum);
    }
    Raw GetMin() const override { return WholeUnitsToRaw<T>(minimum); }
    void SetMin(Raw raw) override
    {
        minimum = RawToWholeUnits<T>(raw);
        this->DialMeter::SetMin(RawToWidget<T>(raw));
        ShowRaw(raw);
    }

    void ShowRaw(Raw raw) { this->SetData(QVariant(RawToWidget<T>(raw))); }

protected:
    bool ShowsText(const std::string& text) const override { return this->GetCaption() == QString::fromUtf8(text); }

private:
    int minimum = 0;
    int maximum = 100;
};

SV_EXTERN_KIND(CAnalogMeterObj)

} // namespace guiobj

#pragma once

// The bar meter kinds: a meter the user may drag (its other elements shown as coloured
// marks), a static meter with its own colours that takes no input, and a meter bridge showing
// six elements side by side under a scale meter. GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/CMeter.h"
#include "widgets/MeterBridge.h"

#include <vector>

namespace guiobj {

// Steps of a "Steps" text read as element type T (top of the scale first).
template <typename T>
std::vector<double> ReadStepList(const std::string& text);
// Mark k of the marks that show a parameter's other elements.
QColor ElementMarkColor(int k);
// Gives meter one mark per other element of values (all but the one at skip), rebuilding the
// marks when their count differs; repaints.
void ShowOtherElements(CMeter& meter, const std::vector<double>& values, int skip);

// The value operations of the two bar kinds over CMeter.
template <typename K, typename T>
class BarMeterKind : public KindBase<K, CMeter, T> {
public:
    using Raw = RawOf<T>;

    BarMeterKind()
    {
        this->SetRange(0.0, 100.0);
        this->SetVertical(true);
        this->ShowText(false);
    }

    Raw GetValue() const override { return ShownToRaw<T>(this->CMeter::GetValue()); }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    Raw GetMax() const override { return ShownToRaw<T>(this->CMeter::GetMax()); }
    void SetMax(Raw raw) override { this->SetRange(single(this->CMeter::GetMin()), single(RawToWidget<T>(raw))); }
    Raw GetMin() const override { return ShownToRaw<T>(this->CMeter::GetMin()); }
    void SetMin(Raw raw) override { this->SetRange(single(RawToWidget<T>(raw)), single(this->CMeter::GetMax())); }

    void ShowRaw(Raw raw) { this->CMeter::SetValue(RawToWidget<T>(raw)); }
    int ShowParameter(const model::ObjectT<DispatchOf<T>>& parameter)
    {
        if (!this->HasElement(parameter.GetCount()))
            return -1;
        ShowRaw(static_cast<Raw>(parameter.data[this->elem]));
        if (parameter.GetCount() < 2)
            return 0;
        std::vector<double> values;
        for (const auto& value : parameter.data)
            values.push_back(single(RawToWidget<T>(static_cast<Raw>(value))));
        ShowOtherElements(*this, values, this->elem);
        return 0;
    }

private:
    static double single(double value) { return static_cast<float>(value); }
};

template <typename T, typename U>
class CMeterObj : public BarMeterKind<CMeterObj<T, U>, T> {
public:
    static constexpr const char* kTypeName = "METER";

    CMeterObj() { this->WhenAction = [this] { this->OnUserData(this->GetData()); }; }
    bool Init(int device, const CInit& descriptor) override;
    void SetReadOnly(bool readOnly) override { this->SetEditable(!readOnly); }
    bool IsEnabled() const override { return this->IsEditable(); }
};

template <typename T, typename U>
class CStaticMeterObj : public BarMeterKind<CStaticMeterObj<T, U>, T> {
public:
    static constexpr const char* kTypeName = "STATICMETER";

    CStaticMeterObj();
    bool Init(int device, const CInit& descriptor) override;
    bool IsEnabled() const override { return true; }

private:
    CMeter::Style style;
};

template <typename T, typename U>
class CMeterBridgeObj : public KindBase<CMeterBridgeObj<T, U>, MeterBridge, T> {
public:
    static constexpr const char* kTypeName = "DEVICEMETER";
    static constexpr int kDataMeters = 6;
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    int SetLabel(const char*) override { return 1; }
    Raw GetValue() const override { return Raw{}; }
    // Publishes the value to all six elements the bridge shows.
    void SetValue(Raw raw) override;
    Raw GetMax() const override { return Raw{}; }
    void SetMax(Raw) override {}
    Raw GetMin() const override { return Raw{}; }
    void SetMin(Raw) override {}

    int ShowParameter(const model::ObjectT<U>& parameter);
    // The limits of a full update go to all seven meters; the first is held at its minimum.
    void ApplyLimits(const model::ObjectT<U>& parameter);
};

SV_EXTERN_KIND(CMeterObj)
SV_EXTERN_KIND(CStaticMeterObj)
SV_EXTERN_KIND(CMeterBridgeObj)

} // namespace guiobj

#pragma once

// The time-plot kinds: every value that arrives is appended, in whole shown units, to curve 0
// of a strip chart (a time diagram or a UIP meter). Display only. GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/CTimeDiagram2.h"
#include "widgets/CUIPMeter.h"

namespace guiobj {

// Applies the time-plot keys ("Mode", "color", "TimeMode", "TimerMs") and gives curve 0 its
// colour, width 1 and the range 0 to 1000.
void ReadTimePlotKeys(const CInit& descriptor, CTimeDiagram2& plot);

template <typename K, typename W, typename T>
class TimePlotKind : public KindBase<K, W, T> {
public:
    using Raw = RawOf<T>;

    TimePlotKind() { this->SetCurveCount(1); }

    bool Init(int device, const CInit& descriptor) override
    {
        this->InitCommon(device, descriptor);
        ReadTimePlotKeys(descriptor, *this);
        return true;
    }
    void SetReadOnly(bool readOnly) override { this->setEnabled(!readOnly); }
    bool IsEnabled() const override { return true; }
    Raw GetValue() const override { return Raw{}; }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    Raw GetMax() const override { return WholeUnitsToRaw<T>(range().second); }
    void SetMax(Raw raw) override { setRange(range().first, RawToWholeUnits<T>(raw)); }
    Raw GetMin() const override { return WholeUnitsToRaw<T>(range().first); }
    void SetMin(Raw raw) override { setRange(RawToWholeUnits<T>(raw), range().second); }

    void ShowRaw(Raw raw) { this->AddValue(0, RawToWholeUnits<T>(raw)); }

private:
    std::pair<int, int> range() const
    {
        int low = 0;
        int high = 0;
        this->GetCurveRange(0, low, high);
        return {low, high};
    }
    // Every change of a bound also gives the curve the dark red colour and width 1.
    void setRange(int low, int high) { this->SetCurve(0, QColor(128, 0, 0), 1, low, high); }
};

template <typename T, typename U>
class CTimeDiagramObj : public TimePlotKind<CTimeDiagramObj<T, U>, CTimeDiagram2, T> {
public:
    static constexpr const char* kTypeName = "TIMEDIAGRAM";
};

template <typename T, typename U>
class CUIPMeterObj : public TimePlotKind<CUIPMeterObj<T, U>, CUIPMeter, T> {
public:
    static constexpr const char* kTypeName = "UIPMETER";
};

SV_EXTERN_KIND(CTimeDiagramObj)
SV_EXTERN_KIND(CUIPMeterObj)

} // namespace guiobj

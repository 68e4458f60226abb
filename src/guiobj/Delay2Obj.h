#pragma once

// A delay field with a fixed unit: an integer parameter holding a delay in samples, shown and
// typed in metres, feet, milliseconds or samples as the control's attributes choose, with the
// unit's name after the number. Conversions use the device's sample rate (48, 96 or 192 kHz,
// read from its sample-rate parameter on every refresh; 96 kHz until then). A typed delay is
// written in samples when the field is left; spin steps are counted in samples. GUI thread only.

#include "guiobj/EditKind.h"
#include "maths/DelayUnits.h"

#include <memory>
#include <string>

namespace guiobj {

class CDelay2Obj : public CEditObj<int, int> {
public:
    static constexpr const char* kTypeName = "DELAY2";

    CDelay2Obj();

    bool Init(int device, const CInit& descriptor) override;
    // Takes the device's sample rate, then shows every bound value with it. False without a
    // subscription or when the device has no parameter list.
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    // Values in samples.
    int GetValue() const override;
    void SetValue(int samples) override;
    int GetMax() const override { return maximum; }
    void SetMax(int samples) override;
    int GetMin() const override { return minimum; }
    void SetMin(int samples) override;

    int GetUnit() const { return unit; }
    double GetSampleRate() const { return sampleRate; }
    // The shown value x in the field's unit as whole samples.
    int ToSamples(double x) const;
    double FromSamples(int samples) const;

private:
    void readUnit(const CInit& descriptor);
    void readSampleRate();
    void showSamples(int samples);
    void commit();

    double sampleRate = maths::kDefaultSampleRate;
    int minimum = 0;
    int maximum = 0;
    int unit = maths::kDelayMilliseconds;
};

} // namespace guiobj

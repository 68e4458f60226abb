#include "guiobj/Delay2Obj.h"

#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <QSignalBlocker>

#include <cmath>
#include <limits>

namespace guiobj {

namespace {

constexpr uint32_t kSampleRateKey = model::Obj(10, 10).Key();


// Cuts toward zero into the int range; no number gives 0.
int WholeSamples(double samples)
{
    if (!std::isfinite(samples))
        return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(std::clamp(samples, low, high)));
}

} // namespace

CDelay2Obj::CDelay2Obj()
{
    showSamples(0);
    WhenCommit = [this] { commit(); };
}

int CDelay2Obj::ToSamples(double x) const { return WholeSamples(maths::DelayToSamples(x, unit, sampleRate)); }

double CDelay2Obj::FromSamples(int samples) const { return maths::DelayFromSamples(samples, unit, sampleRate); }

bool CDelay2Obj::Init(int device, const CInit& descriptor)
{
    // The unit comes first, so limits and step given in the attributes are read in it.
    readUnit(descriptor);
    const bool result = CEditObj<int, int>::Init(device, descriptor);
    step = static_cast<float>(ToSamples(step));
    SetUnit(maths::DelayUnitName(unit)); // two decimals and the unit's name
    return result;
}

void CDelay2Obj::readUnit(const CInit& descriptor)
{
    for (const char* key : {"Unit", "HideUnit"}) {
        const std::string* name = descriptor.FindParam(key);
        const int found = name ? maths::DelayUnitOf(name->c_str()) : -1;
        if (found >= 0)
            unit = found;
    }
}

bool CDelay2Obj::Refresh()
{
    // The rate first: a refresh after a rate change shows the values with the new rate.
    readSampleRate();
    RefreshFromHub();
    model::CDispatchBase* hub = GetDispatcher();
    return hub && !GetSubscriptions().empty() && hub->FindObjectList(GetSubscriptions().front().device);
}

void CDelay2Obj::readSampleRate()
{
    model::CDispatchBase* hub = GetDispatcher();
    if (!hub || GetSubscriptions().empty())
        return;
    const auto list = hub->FindObjectList(GetSubscriptions().front().device);
    if (!list)
        return;
    const auto lock = list->LockValues();
    const auto* rate = list->FindObjectT<int>(kSampleRateKey);
    if (!rate || rate->data.empty())
        return;
    if (const auto found = maths::SampleRateOfCode(rate->data.front()))
        sampleRate = *found;
}

int CDelay2Obj::GetValue() const { return ToSamples(GetNumber()); }

void CDelay2Obj::showSamples(int samples)
{
    const QSignalBlocker blocker(this);
    SetData(QVariant(FromSamples(samples)));
}

void CDelay2Obj::SetValue(int samples)
{
    showSamples(samples);
    PublishToDevice(samples);
}

void CDelay2Obj::SetMax(int samples)
{
    maximum = samples;
    MinMax(MyEditDouble::GetMin(), FromSamples(samples));
}

void CDelay2Obj::SetMin(int samples)
{
    minimum = samples;
    MinMax(FromSamples(samples), MyEditDouble::GetMax());
}

int CDelay2Obj::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    SetErrorMark(flags);
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter)
        return -1;
    if (flags & model::DispatchFlag::FullUpdate) {
        SetMin(parameter->min);
        SetMax(parameter->max);
    }
    if (!HasElement(parameter->GetCount()))
        return -1;
    showSamples(parameter->data[elem]);
    return 0;
}

void CDelay2Obj::commit()
{
    // The field commits only a delay the user typed (MyEditDouble): the shown text is rounded to
    // two decimals, and writing it back unchanged would move the device's delay by a sample.
    SetValue(GetValue());
}

} // namespace guiobj

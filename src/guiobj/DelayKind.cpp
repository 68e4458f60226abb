/*
 * Keeps a delay field's shown number, in the selected unit, in step with the raw sample count of
 * its parameter. A device value enters through OnGuiDispatch, is converted by FromSamples and
 * shown; a typed one leaves through the commit callback, ToSamples and SetValue, which publishes
 * it. The limits are also stored raw, so they can be expressed anew in another unit. All
 * conversions share sampleRate, which Refresh updates, and rememberedUnit tells which unit the
 * shown number was in before the user picked another.
 */
#include "guiobj/DelayKind.h"

#include "guiobj/GuiObjConstants.h"
#include "guiobj/LogPos.h"
#include "model/CDispatchBase.h"

#include <QSignalBlocker>

namespace guiobj {

namespace {
// The device's sample-rate code, and the object of the device's own settings; neither is a
// delay.
constexpr uint16_t kRateId = 10;
constexpr uint16_t kRateSid = 10;
constexpr uint16_t kDeviceSettingsId = 60001;
// Controls below this height show the unit list at their left, this wide.
constexpr int kSideListLimit = 40;
constexpr int kSideListWidth = 40;
constexpr int kBottomListHeight = 20;
// A layout side under which the list takes no room.
constexpr int kHiddenSide = 4;
} // namespace

template <typename T, typename U>
CDelayObj<T, U>::CDelayObj()
{
    this->WhenCommit = [this] { OnCommit(); };
    this->SetData(QVariant(0));
    // Qt emits activated only for a choice the user makes, so filling the list and selectUnit do
    // not run OnUnitChange.
    QObject::connect(&unitList, &QComboBox::activated, &unitList, [this] { OnUnitChange(); });
    // Each entry carries its unit number as item data; selection and lookup go by that number, not
    // by the row.
    for (int unit = 0; unit < maths::kDelayUnitCount; ++unit)
        unitList.addItem(QString::fromLatin1(maths::DelayUnitName(unit)), unit);
    // Clicking the list does not give it the keyboard focus.
    unitList.setFocusPolicy(Qt::NoFocus);
    unitList.hide();
    selectUnit(maths::kDelayMilliseconds);
}

template <typename T, typename U>
int CDelayObj<T, U>::SelectedUnit() const
{
    const QVariant key = unitList.currentData();
    return key.isValid() ? key.toInt() : -1;
}

// Changes the list's choice without converting anything: the shown number, the limits and the step
// stay as they are. The unit is read back from the list, so rememberedUnit becomes -1 if the list
// has no such entry.
template <typename T, typename U>
void CDelayObj<T, U>::selectUnit(int unit)
{
    const QSignalBlocker blocker(unitList);
    unitList.setCurrentIndex(unitList.findData(unit));
    rememberedUnit = SelectedUnit();
}

template <typename T, typename U>
RawOf<T> CDelayObj<T, U>::ToSamples(double x, int unit) const
{
    return ShownToRaw<T>(maths::DelayToSamples(x, unit, sampleRate));
}

template <typename T, typename U>
double CDelayObj<T, U>::FromSamples(Raw raw, int unit) const
{
    double samples = 0.0;
    // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF read as
    // -1 everywhere.
    if constexpr (std::is_same_v<Raw, char>)
        samples = static_cast<signed char>(raw);
    else
        samples = RawToWidget<T>(raw);
    return maths::DelayFromSamples(samples, unit, sampleRate);
}

template <typename T, typename U>
float CDelayObj<T, U>::stepInSamples(int unit) const
{
    const Raw raw = ToSamples(configuredStep, unit);
    // The raw form of a fixed-point type carries its scale, which the step must not: with a scale
    // of 100, a raw 250 gives a step of 2.5.
    if constexpr (ValueTraits<T>::kScale == 1)
        return static_cast<float>(raw);
    else
        return static_cast<float>(raw) / static_cast<float>(ValueTraits<T>::kScale);
}

template <typename T, typename U>
void CDelayObj<T, U>::SetValue(Raw raw)
{
    // The raw value is published as given, not recomputed from the display. After a commit the
    // typed number has passed through raw form, so the field then shows the delay that is actually
    // sent.
    this->SetData(QVariant(FromSamples(raw, SelectedUnit())));
    this->PublishToDevice(raw);
}

template <typename T, typename U>
void CDelayObj<T, U>::SetMax(Raw raw)
{
    // The raw limit is kept because OnUnitChange converts from it; converting the shown limit
    // again and again would gather rounding errors.
    maximum = raw;
    // The qualified call is needed: this class's own GetMin answers in raw samples, while MinMax
    // takes both limits in the shown unit.
    this->MinMax(this->MyEditDouble::GetMin(), FromSamples(raw, SelectedUnit()));
}

template <typename T, typename U>
void CDelayObj<T, U>::SetMin(Raw raw)
{
    minimum = raw;
    this->MinMax(FromSamples(raw, SelectedUnit()), this->MyEditDouble::GetMax());
}

template <typename T, typename U>
void CDelayObj<T, U>::OnUnitChange()
{
    // The list already holds the new unit when this runs, but the number is still in
    // rememberedUnit. It is therefore converted to samples with the old unit and back with the new
    // one: 10 ms at 96 kHz becomes 960 when samples are chosen.
    const double shown = this->GetNumber();
    const int unit = SelectedUnit();
    this->step = stepInSamples(unit);
    // The limits change before the number, so the new number is not set against limits in the old
    // unit. With a maximum of 20 ms, 960 samples would otherwise look far too large.
    this->MinMax(FromSamples(minimum, unit), FromSamples(maximum, unit));
    this->SetData(QVariant(FromSamples(ToSamples(shown, rememberedUnit), unit)));
    rememberedUnit = unit;
}

template <typename T, typename U>
int CDelayObj<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    this->SetErrorMark(flags);
    const auto* parameter = this->TakeParameter(object, flags);
    if (!parameter)
        return -1;
    // These objects count as handled but leave the shown delay alone; their data is no sample
    // count.
    if ((object.id == kRateId && object.sid == kRateSid) || object.id == kDeviceSettingsId)
        return 0;
    // Guards the index below: an element the parameter does not have is answered with -1.
    if (!this->HasElement(parameter->GetCount()))
        return -1;
    this->SetData(QVariant(FromSamples(static_cast<Raw>(parameter->data[this->elem]), SelectedUnit())));
    return 0;
}

template <typename T, typename U>
bool CDelayObj<T, U>::Refresh()
{
    this->RefreshFromHub();
    const auto& subscriptions = this->GetSubscriptions();
    model::CDispatchBase* hub = this->GetDispatcher();
    if (subscriptions.empty() || !hub)
        return false;
    const auto list = hub->FindObjectList(subscriptions.front().device);
    if (!list)
        return false;
    // Held while the rate is read, since the list's values may be changed elsewhere.
    const auto lock = list->LockValues();
    const auto* rate = list->template FindObjectT<int>(model::Obj(kRateId, kRateSid).Key());
    // A missing, empty or unknown rate code keeps the rate used so far.
    if (rate && !rate->data.empty())
        if (const auto found = maths::SampleRateOfCode(rate->data[0]))
            sampleRate = *found;
    return true;
}

template <typename T, typename U>
bool CDelayObj<T, U>::Init(int device, const CInit& descriptor)
{
    const bool result = CEditObj<T, U>::Init(device, descriptor);
    // Saves the step as described before it is overwritten with a sample count; OnUnitChange works
    // out later steps from this copy.
    configuredStep = this->step;
    this->step = stepInSamples(SelectedUnit());
    if (const std::string* name = descriptor.FindParam("Unit"))
        if (const int unit = maths::DelayUnitOf(name->c_str()); unit >= 0)
            selectUnit(unit);
    ConvertDouble& format = this->Converters().Double();
    // HideUnit is read after Unit, so its unit wins when both name a known one. An unknown name
    // leaves the earlier choice, and the list is hidden all the same.
    if (const std::string* name = descriptor.FindParam("HideUnit")) {
        if (const int unit = maths::DelayUnitOf(name->c_str()); unit >= 0)
            selectUnit(unit);
        unitList.side = kHiddenSide;
        unitList.hide();
        const int unit = SelectedUnit();
        const QString unitName = unit >= 0 ? unitList.itemText(unitList.currentIndex()) : QString();
        format.SetPattern(kUnitPatternDecimals, QLatin1Char(' ') + unitName);
    } else {
        if (LogPosB(descriptor.vpos) < kSideListLimit) {
            unitList.side = FrameUnit<widgets::LazyPopupComboBox>::kLeft;
            unitList.cx = kSideListWidth;
            unitList.FrameAdd(*this);
        } else {
            unitList.side = FrameUnit<widgets::LazyPopupComboBox>::kBottom;
            unitList.cy = kBottomListHeight;
        }
        format.SetPattern(kUnitPatternDecimals, QString());
    }
    // The pattern was changed on the converter itself; handing the converter over and setting the
    // same number again brings the text in line with it.
    this->SetConvert(this->Converters().Current());
    this->SetData(QVariant(this->GetNumber()));
    return result;
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
SV_INSTANTIATE_KIND(CDelayObj)

} // namespace guiobj

#include "guiobj/BeamSteeringObj.h"

#include "base/Log.h"
#include "maths/DiagramBands.h"
#include "models/FamilyTraits.h"

namespace guiobj {

namespace {

constexpr int kSecondBeamOffset = 10;
constexpr int kFirstBeamSids[] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr int kMapSids[] = {100, 101, 102};

// A value the user changed on a page (here or on another one) rather than one the device
// reported, the program computed or a page was built with.
bool IsUserChange(int flags)
{
    namespace Flag = model::DispatchFlag;
    return !(flags & (Flag::FromDevice | Flag::Computed | Flag::DeviceData | Flag::FullUpdate));
}

} // namespace

bool CBeamStearingObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    device_ = device;
    for (int sid : {21, 12, 13, 14})
        AddSubscription(device, kColumnId, sid);
    for (int offset : {0, kSecondBeamOffset})
        for (int sid : kFirstBeamSids)
            AddSubscription(device, descriptor.id, sid + offset);
    for (int sid : kMapSids)
        AddSubscription(device, descriptor.id, sid);
    Refresh();
    return true;
}

bool CBeamStearingObj::Refresh()
{
    model::CDispatchBase* hub = GetDispatcher();
    if (!hub || !hub->FindObjectList(device_))
        return false;
    PullAll();
    return true;
}

int CBeamStearingObj::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    const bool userChange = IsUserChange(flags);
    if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object)) {
        if (ints->data.empty())
            return -1;
        return object.id == kColumnId ? OnColumnInt(object.sid, ints->data.front(), userChange)
                                      : OnBeamInt(object.sid, ints->data.front(), userChange);
    }
    const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object);
    if (!floats)
        return 0;
    if (floats->data.empty())
        return -1;
    if (object.id != kColumnId)
        return OnBeamFloat(object.sid, floats->data.front());
    if (object.sid == 14) {
        angle_ = floats->data.front();
        UpdateSections(userChange);
    }
    return 0;
}

int CBeamStearingObj::OnColumnInt(int sid, int v, bool userChange)
{
    switch (sid) {
    case 21:
        total_ = v;
        // The user's new total splits the column again at the first section's count.
        if (userChange && requestedFirst_) {
            SetBeamSpeaker(*requestedFirst_, true);
            return 0;
        }
        break;
    case 12: bottomMm_ = v; break;
    case 13: xMm_ = v; break;
    default: return 0;
    }
    UpdateSections(userChange);
    return 0;
}

int CBeamStearingObj::OnBeamInt(int sid, int v, bool userChange)
{
    const int beam = sid >= 20 && sid < 30 ? 1 : 0;
    switch (sid) {
    case 14: case 24: SetFactor(beam, v); break;
    case 16:
        // The user's choice splits the column; the device's count is shown as it holds it.
        if (userChange)
            SetBeamSpeaker(v, true);
        else if (ShowCounts(v, split_.second))
            requestedFirst_ = v;
        return 0;
    case 18: case 28: SetLevel(beam, v); break;
    case 26: ShowCounts(split_.first, v); return 0;
    case 102:
        SetFrequency(0, static_cast<float>(v));
        SetFrequency(1, static_cast<float>(v));
        break;
    default: return 0;
    }
    StartUpdate();
    return 0;
}

// The map's setters by the device's beam parameters: placement x and y, steering direction,
// width (the opening of the main lobe), angle offset, and the map's extent.
int CBeamStearingObj::OnBeamFloat(int sid, float v)
{
    const int beam = sid >= 20 && sid < 30 ? 1 : 0;
    switch (sid) {
    case 10: case 20: SetPosX(beam, v); break;
    case 11: case 21: SetPosY(beam, v); break;
    case 12: case 22: SetOrientation(beam, v); break;
    case 13: case 23: SetOpeningAngle(beam, v); break;
    case 15: case 18: case 25: SetAngleOffset(beam, v); break;
    case 100: SetMapWidth(v); break;
    case 101: SetMapHeight(v); break;
    default: return 0;
    }
    StartUpdate();
    return 0;
}

void CBeamStearingObj::SetBeamSpeaker(int firstCount, bool userChange)
{
    if (!MayWrite())
        return;
    requestedFirst_ = firstCount;
    const maths::ColumnSplit split = maths::SplitColumn(total_, firstCount, ElementPitch());
    if (!split.valid) {
        SV_LOG(base::LogWarning, "CBeamStearingObj::SetBeamSpeaker: ERROR N0=", split.first, " N1=", split.second);
        return;
    }
    ShowSplit(split);
    if (userChange)
        WriteSplit();
    UpdateSections(userChange);
}

// Shows the sections with the counts the device holds, writing nothing; counts no column has are
// refused with a log line.
bool CBeamStearingObj::ShowCounts(int first, int second)
{
    if (!MayWrite())
        return false;
    const auto section = [](int n) { return n >= 0 && n <= maths::kMaxSectionElements; };
    if (!section(first) || !section(second)) {
        SV_LOG(base::LogWarning, "CBeamStearingObj::ShowCounts: ERROR N0=", first, " N1=", second);
        return false;
    }
    ShowSplit({first, second, true, ElementPitch()});
    UpdateSections(false);
    return true;
}

void CBeamStearingObj::ShowSplit(const maths::ColumnSplit& split)
{
    split_ = split;
    SetElementCount(0, split_.first);
    SetElementCount(1, split_.second);
    SetArrayLength(0, split_.FirstLength());
    SetArrayLength(1, split_.SecondLength());
}

// The element spacing of the device's family; the common pitch for a device of no beam family.
float CBeamStearingObj::ElementPitch() const
{
    const auto list = DeviceList();
    models::ModelFamily family{};
    if (list && models::FamilyOfType(list->type, family))
        if (const models::BeamTraits* beam = models::TraitsOf(family).beam)
            return beam->spacing;
    return maths::kElementPitchM;
}

// The lengths of both sections and the second section's count.
void CBeamStearingObj::WriteSplit()
{
    const model::Subscription& own = *First();
    model::CDispatchBase& hub = *GetDispatcher();
    const float first = split_.FirstLength();
    const float second = split_.SecondLength();
    if (Differs<float>(17, first))
        hub.SetObjData<float>(own.device, model::Obj(own.id, 17), first, 0, 0, this);
    if (Differs<float>(27, second))
        hub.SetObjData<float>(own.device, model::Obj(own.id, 27), second, 0, 0, this);
    if (Differs<int>(26, split_.second))
        hub.PublishValue<int>(own.device, model::Obj(own.id, 26), {split_.second}, 0, this);
}

// Only a section value that differs from what the device holds is written.
template <typename T>
bool CBeamStearingObj::Differs(int sid, T value) const
{
    const auto list = DeviceList();
    if (!list)
        return true;
    const auto lock = list->LockValues();
    const auto* held = list->FindObjectT<T>(model::Obj(First()->id, uint16_t(sid)).Key());
    return !held || held->data.empty() || held->data.front() != value;
}

void CBeamStearingObj::PublishSection(int sid, float value)
{
    if (Differs<float>(sid, value))
        PublishFloats(First()->id, sid, {value}, 0);
}

void CBeamStearingObj::UpdateSections(bool userChange)
{
    if (!MayWrite())
        return;
    const maths::ColumnPlacement column = maths::PlacementOf(bottomMm_, xMm_, angle_);
    if (userChange)
        for (const maths::SectionValue& placed : maths::PlaceSections(column, split_))
            PublishSection(placed.sid, placed.value);
    SetPosX(0, column.x);
    SetPosY(0, column.bottom);
    SetAngleOffset(0, column.angle);
    SetPivot(0, column.x, column.bottom);
    if (split_.second != 0) {
        SetPosX(1, column.x);
        SetPosY(1, column.bottom + split_.FirstLength());
        SetAngleOffset(1, column.angle);
        SetPivot(1, column.x, column.bottom);
    }
    StartUpdate();
}

} // namespace guiobj

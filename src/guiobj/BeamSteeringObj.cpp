#include "guiobj/BeamSteeringObj.h"

#include "base/Log.h"
#include "maths/DiagramBands.h"
#include "models/FamilyTraits.h"

#include <QTimer>

#include <utility>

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
    for (int sid : {kTotalSid, 12, 13, 14})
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
    case kTotalSid:
        total_ = v;
        // The user's new total splits the column again at the first section's count.
        if (const std::optional<int> first = HeldCount(16); userChange && first)
            SetBeamSpeaker(*first);
        else
            ShowHeldCounts();
        return 0;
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
        // The user's choice splits the column; the device's count is shown as the rules keep it.
        if (userChange)
            SetBeamSpeaker(v);
        else
            ShowHeldCounts();
        return 0;
    case 18: case 28: SetLevel(beam, v); break;
    case 26: ShowHeldCounts(); return 0;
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

// The rest of the column goes to the second section, as when the device reports a first count
// on its own.
void CBeamStearingObj::SetBeamSpeaker(int firstCount)
{
    if (!MayWrite())
        return;
    const std::optional<models::BeamCounts> kept = KeptCounts(firstCount, models::BeamArray::kMaxElements);
    if (!kept) {
        SV_LOG(base::LogWarning, "CBeamStearingObj::SetBeamSpeaker: ERROR N0=", firstCount,
               " N1=", static_cast<long long>(total_) - firstCount);
        return;
    }
    ShowSplit({kept->first, kept->second, true, Rules().pitch});
    WriteSplit();
    UpdateSections(true);
}

void CBeamStearingObj::ShowHeldCounts()
{
    if (!MayWrite())
        return;
    const std::optional<int> first = HeldCount(16);
    const std::optional<int> second = HeldCount(26);
    const std::optional<models::BeamCounts> kept = first && second ? KeptCounts(*first, *second) : std::nullopt;
    if (kept) {
        ShowSplit({kept->first, kept->second, true, Rules().pitch});
    } else {
        SV_LOG(base::LogWarning, "CBeamStearingObj::ShowHeldCounts: ERROR T=", total_, " N0=", first.value_or(0),
               " N1=", second.value_or(0), ": no column the device can hold; no sections shown");
        ShowSplit({0, 0, false, Rules().pitch});
    }
    UpdateSections(false);
}

std::optional<models::BeamCounts> CBeamStearingObj::KeptCounts(int first, int second)
{
    const ColumnRules& rules = Rules();
    if (!rules.check || !rules.check->CanHold(model::Obj(kColumnId, kTotalSid), total_))
        return std::nullopt;
    return models::BeamArray::KeepCounts(total_, first, second, rules.check->Outputs());
}

bool CBeamStearingObj::HoldsPlacement()
{
    const ColumnRules& rules = Rules();
    return rules.check && rules.check->CanHold(model::Obj(kColumnId, 12), bottomMm_)
           && rules.check->CanHold(model::Obj(kColumnId, 13), xMm_)
           && rules.check->CanHold(model::Obj(kColumnId, 14), angle_);
}

// Taken once per device list. The page asks only what the handler never narrows for its pages:
// the total's described range and the outputs the description gives the array.
const CBeamStearingObj::ColumnRules& CBeamStearingObj::Rules()
{
    const std::shared_ptr<model::ObjectList> list = DeviceList();
    if (list && rulesList_.lock() == list)
        return rules_;
    rules_ = ColumnRules{};
    rulesList_ = list;
    models::ModelFamily family{};
    if (list && models::FamilyOfType(list->type, family))
        if (const models::BeamTraits* beam = models::TraitsOf(family).beam) {
            rules_.pitch = beam->spacing;
            rules_.check.emplace(*list, beam->beamId, beam->delayRate > 0);
        }
    return rules_;
}

// The element count the device holds at (control id, sid).
std::optional<int> CBeamStearingObj::HeldCount(int sid) const
{
    const auto list = DeviceList();
    if (!list)
        return std::nullopt;
    const auto lock = list->LockValues();
    const auto* held = list->FindObjectT<int>(model::Obj(First()->id, static_cast<uint16_t>(sid)).Key());
    if (!held || held->data.empty())
        return std::nullopt;
    return held->data.front();
}

void CBeamStearingObj::ShowSplit(const maths::ColumnSplit& split)
{
    split_ = split;
    SetElementCount(0, split_.first);
    SetElementCount(1, split_.second);
    SetArrayLength(0, split_.FirstLength());
    SetArrayLength(1, split_.SecondLength());
}

// The lengths of both sections and the second section's count; the first section's count where
// the rules gave it the whole column, so that the device holds the count its length is made of.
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
    if (Differs<int>(16, split_.first))
        ScheduleFirstCount();
    if (Differs<int>(26, split_.second))
        hub.PublishValue<int>(own.device, model::Obj(own.id, 26), {split_.second}, 0, this);
}

// The device's handler hears the user's own first count after the page: the count the rules keep
// in its place is written once that has gone, at the next turn of the event loop, so that it is
// the one the device keeps. The outputs are then steered from it.
void CBeamStearingObj::ScheduleFirstCount()
{
    if (std::exchange(firstCountPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        firstCountPending_ = false;
        if (MayWrite() && split_.valid && Differs<int>(16, split_.first))
            PublishInt(16, split_.first, 0);
    });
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
    // Sections are placed only in a column the device can hold.
    if (userChange && split_.valid && HoldsPlacement())
        for (const maths::SectionValue& placed : maths::PlaceSections(column, split_))
            PublishSection(placed.sid, placed.value);
    else if (userChange)
        SV_LOG(base::LogWarning, "CBeamStearingObj::UpdateSections: ERROR no column the device can hold at ",
               bottomMm_, " mm, ", xMm_, " mm, ", angle_, " degrees; no sections placed");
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

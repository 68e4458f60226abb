// The beam models' array geometry and steering: element counts that the device reports are kept
// within the array, and a change of a beam parameter recomputes the delay and gain of every
// output of the array, which then take the ordinary write road (linked units included). Every
// value passes one check (beamValues_) before anything is derived from it, whichever way it came:
// a value the device cannot hold (not finite, beyond its object's described range, more elements
// than outputs) derives nothing and is shown as it is, and nothing derived is written beyond what
// an object holds; a value the device announces as the handler holds it already changes nothing.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "device/HandlerHost.h"
#include "maths/DiagramBands.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "model/StringHelpers.h"
#include "models/BeamArray.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>

namespace models {

using model::Obj;
using device::HandlerFlag::Derived;

namespace {

constexpr int kArrayId = 15;
constexpr int kBottomSid = 12; // the column's placement: lower end, x (millimetres), angle offset
constexpr int kXSid = 13;
constexpr int kAngleSid = 14;
constexpr int kTotalSid = 21;
constexpr int kBeam1CountSid = 16;
constexpr int kBeam2CountSid = 26;

Obj Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }

enum Trigger { kNoSteering = 0, kFloatParameter = 1, kIntParameter = 2 };

// While one lives, what the program derives or the device reports steers nothing.
class SteeringHold {
public:
    SteeringHold(std::atomic<int>& holds, bool hold) : holds_(hold ? &holds : nullptr)
    {
        if (holds_)
            ++*holds_;
    }
    ~SteeringHold()
    {
        if (holds_)
            --*holds_;
    }
    SteeringHold(const SteeringHold&) = delete;
    SteeringHold& operator=(const SteeringHold&) = delete;

private:
    std::atomic<int>* holds_;
};

} // namespace

// Answers of the array objects ---------------------------------------------------------------

namespace {
// The beam-1 lists by the array's element total: a "QEM4" that reports 8 elements has 4.
int CorrectedTotal(const BeamTraits& beam, const std::string& typeName, int total)
{
    if (beam.republishesTotal && !beam.fourOfEight.empty() && typeName == beam.fourOfEight && total == 8)
        return 4;
    return total;
}

// The first value the list holds at key, whatever it is.
template <typename T>
std::optional<T> ListValue(const model::CDispatchBase* hub, int devid, Obj key)
{
    const auto list = hub ? hub->FindObjectList(devid) : nullptr;
    if (!list)
        return std::nullopt;
    const auto lock = list->LockValues();
    const auto* object = dynamic_cast<const model::ObjectT<T>*>(list->FindObject(key.Key()));
    if (!object || object->data.empty())
        return std::nullopt;
    return object->data.front();
}

// The column's counts are the ones the array's rules keep of them.
bool IsKeptColumn(const std::optional<BeamCounts>& kept, int first, int second)
{
    return kept && kept->first == first && kept->second == second;
}
} // namespace

// The device's value is taken as it is; what the array's rules derive from it follows at the end
// of the load that brings it, or at once from an answer outside a load, each value once. A value
// the handler holds already changes nothing. A total beyond the array's outputs derives nothing,
// not even the count choices; a first count above the total or not positive is replaced by the
// total (CheckArray).
void ModelHandler::OnArraySizeAnswer(int id, int sid, int value)
{
    const BeamTraits& beam = beamArray_->Traits();
    const int b = beam.beamId;
    const Obj key = Key(id, sid);
    if (beam.reportsRole && id == kArrayId && (sid == 1 || sid == 2)) {
        // A unit of such an array reports its role in the array (15, 1) and, as master, the number of
        // units linked to it (15, 2).
        if (!beamValues_.CanHold(key, value))
            SV_LOG(base::LogNote, traits_.className, "::OnReadI32: OBJ(", id, ",", sid, ") value=", value,
                   " no device holds; not taken");
        else if (sid == 1 && value >= 0 && value <= 2)
            nArrayRole = value;
        else if (sid == 2)
            nLinkedCount = std::clamp(value, 0, beam.maxUnits);
        DeviceData_Change(key, value, 3);
        return;
    }
    const bool changed = !HoldsInt(id, sid, value);
    if (id == kArrayId && sid == kTotalSid) {
        const int corrected = CorrectedTotal(beam, deviceInfo.DevName, value);
        if (beamValues_.CanHold(key, value) && BeamArray::HoldsTotal(corrected, ArrayOutputs())) {
            FillElementCountList(0, corrected);
            FillElementCountList(1, corrected - 4);
        }
    }
    // A count steers once the array's rules have checked it; a value held already steers nothing.
    const bool count = (id == kArrayId && sid == kTotalSid) || (id == b && (sid == kBeam1CountSid || sid == kBeam2CountSid));
    {
        const SteeringHold hold(steeringHolds_, count || !changed);
        DeviceData_Change(key, value, 3);
    }
    if (loadGate_.IsOpen() || !changed)
        return;
    if (count)
        CheckArray(id == b && sid == kBeam1CountSid ? ArrayChange::FirstCount : ArrayChange::Held);
    else if (id == kArrayId && (sid == kBottomSid || sid == kXSid))
        PlaceSections();
}

// Float answers of the array and beam objects (the column's tilt, the beams' angles, widths and
// lengths): a value the handler holds already steers and places nothing.
void ModelHandler::OnArrayFloatAnswer(int id, int sid, const std::vector<float>& values)
{
    const bool changed = values.empty() || !HoldsFloat(id, sid, values.front());
    {
        const SteeringHold hold(steeringHolds_, !changed);
        DeviceData_Change(Key(id, sid), values, 1);
    }
    if (changed && id == kArrayId && sid == kAngleSid && !loadGate_.IsOpen())
        PlaceSections();
}

std::optional<int> ModelHandler::HeldBeamInt(int id, int sid) const
{
    const std::optional<int> value = ListValue<int>(pDispatch, GetDeviceKey(), Key(id, sid));
    return value && beamValues_.CanHold(Key(id, sid), *value) ? value : std::nullopt;
}

std::optional<float> ModelHandler::HeldBeamFloat(int id, int sid) const
{
    const std::optional<float> value = ListValue<float>(pDispatch, GetDeviceKey(), Key(id, sid));
    return value && beamValues_.CanHold(Key(id, sid), *value) ? value : std::nullopt;
}

template <typename T>
bool ModelHandler::CanHold(int id, int sid, T value) const
{
    return beamValues_.CanHold(Key(id, sid), value);
}

int ModelHandler::ArrayOutputs() const { return beamValues_.Outputs(); }

std::optional<int> ModelHandler::HeldArrayTotal() const
{
    const std::optional<int> total = HeldBeamInt(kArrayId, kTotalSid);
    return total && BeamArray::HoldsTotal(*total, ArrayOutputs()) ? total : std::nullopt;
}

// The placement of the column's sections in the beam parameters follows the column's placement
// and the first section's length as the device holds them; only what differs is written. A unit
// linked to a master places no sections of its own; a column the device cannot hold (a value
// beyond its range, more elements than outputs, counts the array's rules do not keep) places
// nothing.
void ModelHandler::PlaceSections()
{
    if (IsSlave())
        return;
    const BeamTraits& beam = beamArray_->Traits();
    const int b = beam.beamId;
    const std::optional<int> total = HeldBeamInt(kArrayId, kTotalSid);
    const std::optional<int> first = HeldBeamInt(b, kBeam1CountSid);
    const std::optional<int> second = HeldBeamInt(b, kBeam2CountSid);
    const std::optional<int> bottom = HeldBeamInt(kArrayId, kBottomSid);
    const std::optional<int> x = HeldBeamInt(kArrayId, kXSid);
    const std::optional<float> angle = HeldBeamFloat(kArrayId, kAngleSid);
    const bool holdsColumn = total && first && second
                             && IsKeptColumn(BeamArray::KeepCounts(CorrectedTotal(beam, deviceInfo.DevName, *total),
                                                                   *first, *second, ArrayOutputs()),
                                             *first, *second);
    if (!holdsColumn || !bottom || !x || !angle) {
        SV_LOG(base::LogNote, traits_.className, "::PlaceSections: ERROR the device holds no column to place");
        return;
    }
    const maths::ColumnPlacement column = maths::PlacementOf(*bottom, *x, *angle);
    const maths::ColumnSplit split{*first, *second, true, beam.spacing};
    const int devid = GetDeviceKey();
    for (const maths::SectionValue& placed : maths::PlaceSections(column, split)) {
        float held = 0;
        if (GetObjValueFloat(devid, b, placed.sid, held) == 0 && held != placed.value
            && CanHold(b, placed.sid, placed.value))
            NotifyFloat(Key(b, placed.sid), placed.value, Derived, false);
    }
}

// A beam's element count and, for beam 1, its length. The count is published, marked as the
// device's own when it holds it already; each is written only where the device holds another.
// Beam 2's length stays as the device holds it: the page sets it where the user splits the column.
void ModelHandler::PublishBeamCount(int beam, int count, bool countHeld)
{
    const int b = beamArray_->Traits().beamId;
    const int sid = beam == 0 ? kBeam1CountSid : kBeam2CountSid;
    NotifyI32(Key(b, sid), count, countHeld ? Derived | device::HandlerFlag::FromDevice : Derived, false);
    if (beam != 0)
        return;
    const float length = float(count) * beamArray_->Traits().spacing;
    if (!HoldsFloat(b, sid + 1, length) && CanHold(b, sid + 1, length))
        NotifyFloat(Key(b, sid + 1), length, Derived, false);
}

bool ModelHandler::HoldsFloat(int id, int sid, float value) const
{
    float held = 0;
    return GetObjValueFloat(GetDeviceKey(), id, sid, held) == 0 && held == value;
}

bool ModelHandler::HoldsInt(int id, int sid, int value) const
{
    int held = 0;
    return GetObjValueI32(GetDeviceKey(), id, sid, held) == 0 && held == value;
}

// Loads ------------------------------------------------------------------------------------------

// A load has ended: the device has sent every value it holds (the beam parameters before the
// outputs they steer, the array's total after the counts it bounds), or a push has put a system's
// values into it.
void ModelHandler::EndArrayLoad()
{
    if (beamArray_)
        CheckArray(ArrayChange::Held);
}

// The array as the device holds it, kept within its rules: the element total, the beams' counts
// and beam 1's length, then the outputs steered once. Only what differs is written. A first count
// the device reports on its own leaves the rest of the column to the second beam; otherwise the
// second keeps what the device holds, up to what the first leaves. The rules take any count (one
// above the total or not positive becomes the total); a total the device cannot hold derives
// nothing.
void ModelHandler::CheckArray(ArrayChange change)
{
    const BeamTraits& beam = beamArray_->Traits();
    const int b = beam.beamId;
    const std::optional<int> heldTotal = HeldBeamInt(kArrayId, kTotalSid);
    const std::optional<int> held1 = ListValue<int>(pDispatch, GetDeviceKey(), Key(b, kBeam1CountSid));
    const std::optional<int> held2 = ListValue<int>(pDispatch, GetDeviceKey(), Key(b, kBeam2CountSid));
    if (!heldTotal || !held1 || !held2) {
        SV_LOG(base::LogNote, traits_.className, "::CheckArray: ERROR no element total or counts the device holds;",
               " nothing derived");
        return;
    }
    const int total = CorrectedTotal(beam, deviceInfo.DevName, *heldTotal);
    const int asked2 = change == ArrayChange::FirstCount ? BeamArray::kMaxElements : *held2;
    const std::optional<BeamCounts> counts = BeamArray::KeepCounts(total, *held1, asked2, ArrayOutputs());
    if (!counts) {
        SV_LOG(base::LogNote, traits_.className, "::CheckArray: ERROR T=", *heldTotal, " N0=", *held1, " N1=", *held2,
               "; nothing derived");
        return;
    }
    {
        const SteeringHold hold(steeringHolds_, true);
        if (total != *heldTotal)
            NotifyI32(Key(kArrayId, kTotalSid), total, Derived, false);
        PublishBeamCount(0, counts->first, counts->first == *held1);
        PublishBeamCount(1, counts->second, counts->second == *held2);
    }
    // The count choices offer what the device now holds.
    FillElementCountList(0, total);
    FillElementCountList(1, total - 4);
    if (IsSlave())
        return;
    PlaceSections();
    SteerOutputs();
    SetWidthLimits(b, kBeam1CountSid);
    SetWidthLimits(b, kBeam2CountSid);
}

// The element-count choices of beam 1 (4, 8, ... up to maximum) or beam 2 (0, 4, ...), and
// between them the count the device holds, so that the list shows it; no choice goes beyond the
// largest array.
void ModelHandler::FillElementCountList(int beam, int maximum)
{
    if (maximum == 0)
        return;
    const int b = traits_.beam ? traits_.beam->beamId : 14;
    const int sid = beam == 0 ? kBeam1CountSid : kBeam2CountSid;
    const int lowest = beam == 0 ? 4 : 0;
    const int last = std::min(maximum, BeamArray::kMaxElements);
    ChangeDropList(Key(b, sid), [this, b, sid, lowest, last] {
        std::vector<int> choices;
        for (int n = lowest; n <= last; n += 4)
            choices.push_back(n);
        if (const int held = ObjectValueOr(b, sid, 0); held > 0 && held <= last && held % 4 != 0)
            choices.insert(std::upper_bound(choices.begin(), choices.end(), held), held);
        DropListEntries entries;
        for (const int n : choices)
            entries.emplace_back(n, std::to_string(n) + ":Speakers");
        return entries;
    }, false);
}

// Steering ---------------------------------------------------------------------------------------

int ModelHandler::SteeringTrigger(int id, int sid, int flags) const
{
    if (!beamArray_ || id != beamArray_->Traits().beamId)
        return kNoSteering;
    const BeamTraits& beam = beamArray_->Traits();
    if (!beam.steersOnDeviceData && (flags & device::HandlerFlag::DeviceData))
        return kNoSteering;
    if (sid == 12 || sid == 22 || sid == 13 || sid == 23)
        return kFloatParameter;
    if (sid == 16 || sid == 26 || sid == 18 || sid == 28 || (beam.usesOffset && (sid == 14 || sid == 24)))
        return kIntParameter;
    return kNoSteering;
}

void ModelHandler::ApplyBeamSteering(int id, int sid, int flags)
{
    const int trigger = SteeringTrigger(id, sid, flags);
    if (trigger == kNoSteering)
        return;
    // Whatever changes while a load runs, and what the array check derives, is steered once at the
    // check's end; a user's change outside a load at once.
    const bool fromProgram = flags & (device::HandlerFlag::FromDevice | Derived | device::HandlerFlag::DeviceData);
    if (loadGate_.IsOpen() || (fromProgram && steeringHolds_.load() > 0))
        return;
    SteerOutputs();
    if (trigger == kIntParameter)
        SetWidthLimits(id, sid);
}

// Publishes the delays and gains of the outputs the device has and does not hold already, from
// the beam parameters it holds. An output of a linked unit is passed on whatever the master's
// own list holds under its key.
void ModelHandler::SteerOutputs()
{
    const std::vector<BeamWrite> writes = beamArray_->Steer([this](int id, int sid) { return HeldBeamInt(id, sid); },
                                                            [this](int id, int sid) { return HeldBeamFloat(id, sid); },
                                                            ArrayOutputs());
    const int perUnit = beamArray_->Traits().outputsPerUnit;
    const bool passesOn = nArrayRole.load() == 1 && perUnit > 0;
    for (const BeamWrite& write : writes) {
        const bool ownOutput = !passesOn || write.output < perUnit;
        if ((ownOutput && HoldsInt(write.id, write.sid, write.value)) || !CanHold(write.id, write.sid, write.value))
            continue;
        NotifyI32(Key(write.id, write.sid), write.value, Derived, false);
    }
}

// The width angle a beam can take follows its element count.
void ModelHandler::SetWidthLimits(int id, int sid)
{
    int beam = -1;
    if (sid == kBeam1CountSid)
        beam = 0;
    else if (sid == kBeam2CountSid || (beamArray_->Traits().sids18And28LimitBeam2 && (sid == 18 || sid == 28)))
        beam = 1;
    if (beam < 0)
        return;
    int minimum = 0, maximum = 0;
    beamArray_->WidthLimits(beam, minimum, maximum);
    const Obj width = Key(id, beam == 0 ? 13 : 23);
    SetObjectMin(width, float(minimum));
    SetObjectMax(width, float(maximum));
}

// Linked units ----------------------------------------------------------------------------------

// The units of a master sit at the next addresses: unit i at the own address plus i + 1, with
// module position i + 2. Units not found keep their entry.
void ModelHandler::LinkSlaveDevices()
{
    if (!traits_.beam || !traits_.beam->linksUnits || nArrayRole.load() != 1 || !pShell)
        return;
    const BeamTraits& beam = *traits_.beam;
    std::vector<int> parts;
    if (!model::ParseIPv4(GetConnection().IpToString(), parts) || parts.size() != 4)
        return;
    const int maxUnits = beam.maxUnits;
    const int count = beam.fixedUnitCount > 0 ? beam.fixedUnitCount : std::min(nLinkedCount.load(), maxUnits);
    for (int i = 0; i < count; ++i) {
        // No unit lies past the last host address.
        if (++parts[3] > 254)
            break;
        device::ConnString con;
        if (con.Ethernet(parts) != 0)
            break;
        device::DeviceInfo unit;
        if (pShell->IsConnStringFree(con, unit) != 0)
            continue;
        const bool typeMatches = std::find(beam.unitTypes.begin(), beam.unitTypes.end(), unit.DevName)
                                 != beam.unitTypes.end();
        if (!typeMatches || unit.LinkPosition != i + 2)
            continue;
        {
            std::lock_guard lock(csLinkedUnits);
            linkedUnits.resize(size_t(maxUnits), -1);
            linkedUnits[size_t(i)] = unit.devid;
        }
        if (beam.unitTakesLinkedKey)
            if (auto* linked = dynamic_cast<ModelHandler*>(pShell->FindDeviceHandler(unit.devid));
                linked && linked->GetFamily() == traits_.family)
                linked->nLinkedKey = unit.devid;
    }
}

namespace {

// Writes that every linked unit takes as they are.
bool AllUnitsTake(int id, int sid)
{
    switch (id) {
    case 8: case 10: case 18: case 20: case 34: case 50: case 51: case 100: case 101:
        return true;
    case 6:
        return sid == 1 || sid == 2 || sid == 10;
    case 5:
        return sid == 10 || sid == 12 || (sid >= 14 && sid <= 21);
    case 7:
        return sid == 10;
    case 22: case 24:
        return sid < 14;
    default:
        return false;
    }
}

} // namespace

bool ModelHandler::ForwardToLinkedUnits(int id, int sid, const std::vector<int>& values)
{
    if (nArrayRole.load() != 1 || !beamArray_)
        return true;
    LinkSlaveDevices();
    const BeamTraits& beam = beamArray_->Traits();
    const std::vector<int> units = GetLinkedUnits();
    const int n = std::min({nLinkedCount.load(), beam.maxUnits, int(units.size())});
    const int perUnit = beam.outputsPerUnit;
    if (perUnit <= 0)
        return true;
    const auto publish = [&](int k, int toSid) {
        const int unit = k >= 0 && k < n ? units[size_t(k)] : -1;
        if (unit >= 0)
            NotifyI32ArrayOfDevice(unit, Key(id, toSid), values, 0, false);
    };
    if (id == 9 && ((sid >= 10 && sid <= 100) || sid == 210 || sid == 211)) {
        const std::string text = model::WordsToString(values, 16);
        for (int k = 0; k < n; ++k)
            if (units[size_t(k)] >= 0)
                NotifyStringOfDevice(units[size_t(k)], Key(id, sid), text, 0, false);
        return true;
    }
    if (AllUnitsTake(id, sid)) {
        if (id == 5 && bUpdateMute)
            return true;
        for (int k = 0; k < n; ++k)
            publish(k, sid);
        return true;
    }
    // The per-output objects of the array count across the master (unit 0) and its units.
    int unit = 0, toSid = 0;
    if (id == 22 || id == 24) {
        unit = (sid - 14) / perUnit;
        toSid = (sid - 14) % perUnit + 14;
    } else if (id == 26 && sid >= 10) {
        const int q = (sid - 10) / 10;
        unit = q / perUnit;
        toSid = 10 * (q % perUnit) + (sid % 10 == 0 ? 10 : 11);
    } else {
        return true;
    }
    if (unit == 0)
        return true;
    // An output past the linked units has no device to go to.
    if (unit > n)
        SV_LOG(base::LogNote, traits_.className, "::ForwardToLinkedUnits: no linked unit ", unit, " for OBJ(", id,
               ",", sid, ")");
    else
        publish(unit - 1, toSid);
    return false;
}

void ModelHandler::ForwardStateToSlaves(int reconnect)
{
    if (!beamArray_ || nArrayRole.load() != 1 || nLinkedCount.load() == 0 || !pShell)
        return;
    LinkSlaveDevices();
    const std::vector<int> units = GetLinkedUnits();
    const size_t n = std::min(units.size(), size_t(beamArray_->Traits().maxUnits));
    for (size_t k = 0; k < n; ++k)
        if (device::CDeviceHandler* unit = units[k] >= 0 ? pShell->FindDeviceHandler(units[k]) : nullptr)
            unit->ChangeDeviceState(reconnect ? device::CDS_RECONNECT : device::CDS_DISCONNECT, 0);
}

void ModelHandler::GUI_Detach(bool updateList)
{
    CDeviceHandler::GUI_Detach(updateList);
    if (!beamArray_ || nArrayRole.load() != 1 || nLinkedCount.load() == 0 || !updateList || !pShell)
        return;
    LinkSlaveDevices();
    const bool listToo = mainWindow.host.IsManufacturerMode() && mainWindow.host.IsDebugMode();
    const std::vector<int> units = GetLinkedUnits();
    const size_t n = std::min(units.size(), size_t(beamArray_->Traits().maxUnits));
    for (size_t k = 0; k < n; ++k)
        if (units[k] >= 0)
            pShell->GUI_RemoveDevice(units[k], listToo ? 1 : 0);
}

// The array's totals (15, 20) and (15, 21) are the sums of the unit's own counts (15, 10) and
// (15, 11) and its linked unit's; a count missing counts 0. A count no device holds, or a sum
// none holds, sets no total.
void ModelHandler::UpdateArrayTotals(int linkedKey)
{
    const int devid = GetDeviceKey();
    const auto part = [this](int key, int sid) -> std::optional<long long> {
        int value = 0;
        if (GetObjValueI32(key, kArrayId, sid, value) != 0)
            return 0;
        return beamValues_.CanHold(Key(kArrayId, sid), value) ? std::optional<long long>(value) : std::nullopt;
    };
    struct Total {
        int partSid;
        int totalSid;
        int missing; // compared with when the unit holds no total
    };
    for (const Total total : {Total{10, 20, 800}, Total{11, kTotalSid, 8}}) {
        const std::optional<long long> own = part(devid, total.partSid);
        const std::optional<long long> linked = linkedKey >= 0 ? part(linkedKey, total.partSid) : 0;
        const long long sum = own && linked ? *own + *linked : 0;
        if (!own || !linked || sum < INT_MIN || sum > INT_MAX || !CanHold(kArrayId, total.totalSid, int(sum))) {
            SV_LOG(base::LogNote, traits_.className, "::UpdateArrayTotals: ERROR OBJ(15,", total.partSid,
                   ") no device holds; OBJ(15,", total.totalSid, ") not set");
            continue;
        }
        int held = total.missing;
        GetObjValueI32(devid, kArrayId, total.totalSid, held);
        if (sum != held) {
            NotifyI32(Key(kArrayId, total.totalSid), int(sum), device::HandlerFlag::Level, false);
            SendWriteI32(kArrayId, total.totalSid, int(sum));
        }
    }
}

} // namespace models

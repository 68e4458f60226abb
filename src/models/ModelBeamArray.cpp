// The beam models' array geometry and steering: element counts that the device reports are kept
// within the array, and a change of a beam parameter recomputes the delay and gain of every
// output of the array, which then take the ordinary write road (linked units included).

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "models/BeamArray.h"

#include <algorithm>

namespace models {

using model::Obj;
using device::HandlerFlag::Derived;

namespace {

constexpr int kArrayId = 15;
constexpr int kTotalSid = 21;
constexpr int kBeam1CountSid = 16;
constexpr int kBeam2CountSid = 26;

Obj Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }

enum Trigger { kNoSteering = 0, kFloatParameter = 1, kIntParameter = 2 };

} // namespace

// Answers of the array objects ---------------------------------------------------------------

void ModelHandler::OnArraySizeAnswer(int id, int sid, int value)
{
    const int b = beamArray_->Traits().beamId;
    const int total = ObjectValueOr(kArrayId, kTotalSid, 0);
    if (id == b && sid == kBeam1CountSid) {
        int n = value;
        if (n > total || n <= 0) {
            n = total;
            PublishBeamCount(0, total);
            PublishBeamCount(1, 0);
        } else {
            PublishBeamCount(0, n);
            PublishBeamCount(1, std::max(total - n, 0));
        }
        value = n;
        CheckElementCounts(id, sid);
    } else if (id == b && sid == kBeam2CountSid) {
        const int rest = total - ObjectValueOr(b, kBeam1CountSid, 0);
        value = rest <= 0 ? 0 : std::min(value, rest);
        PublishBeamCount(1, value);
        CheckElementCounts(id, sid);
    } else if (id == kArrayId && sid == kTotalSid) {
        if (traits_.family == Family::KELO3JUV) {
            if (deviceInfo.DevName == "QEM4" && value == 8)
                value = 4;
            NotifyI32(Key(kArrayId, kTotalSid), value, Derived, false);
        }
        FillElementCountList(0, value);
        FillElementCountList(1, value - 4);
        CheckElementCounts(id, sid);
    }
    DeviceData_Change(Key(id, sid), value, 3);
}

// A beam's element count and, with it, its length.
void ModelHandler::PublishBeamCount(int beam, int count)
{
    const int b = beamArray_->Traits().beamId;
    const int sid = beam == 0 ? kBeam1CountSid : kBeam2CountSid;
    NotifyI32(Key(b, sid), count, Derived, false);
    NotifyFloat(Key(b, sid + 1), float(count) * beamArray_->Traits().spacing, Derived, false);
}

// Both beams are cleared when together they ask for more elements than the array has.
void ModelHandler::CheckElementCounts(int, int)
{
    const int b = beamArray_->Traits().beamId;
    const int total = ObjectValueOr(kArrayId, kTotalSid, 0);
    if (ObjectValueOr(b, kBeam1CountSid, 0) + ObjectValueOr(b, kBeam2CountSid, 0) <= total)
        return;
    NotifyI32(Key(b, kBeam1CountSid), 0, Derived, false);
    NotifyI32(Key(b, kBeam2CountSid), 0, Derived, false);
}

// The element-count choices of beam 1 (4, 8, ... up to maximum) or beam 2 (0, 4, ...).
void ModelHandler::FillElementCountList(int beam, int maximum)
{
    if (maximum == 0)
        return;
    const int b = traits_.family == Family::Morra ? 16 : 14;
    DropListEntries entries;
    for (int n = beam == 0 ? 4 : 0; n <= maximum; n += 4)
        entries.emplace_back(n, std::to_string(n) + ":Speakers");
    ChangeDropList(Key(b, beam == 0 ? kBeam1CountSid : kBeam2CountSid), entries, false);
}

// Steering ---------------------------------------------------------------------------------------

int ModelHandler::SteeringTrigger(int id, int sid, int flags) const
{
    if (!beamArray_ || id != beamArray_->Traits().beamId)
        return kNoSteering;
    const bool juv = traits_.family == Family::KELO3JUV;
    if (!juv && (flags & device::HandlerFlag::DeviceData))
        return kNoSteering;
    if (sid == 12 || sid == 22 || sid == 13 || sid == 23)
        return kFloatParameter;
    if (sid == 16 || sid == 26 || sid == 18 || sid == 28 || (juv && (sid == 14 || sid == 24)))
        return kIntParameter;
    return kNoSteering;
}

void ModelHandler::ApplyBeamSteering(int id, int sid, int flags)
{
    const int trigger = SteeringTrigger(id, sid, flags);
    if (trigger == kNoSteering)
        return;
    const int devid = GetDeviceKey();
    const std::vector<BeamWrite> writes = beamArray_->Steer(
        [this](int oid, int osid) { return ObjectValueOr(oid, osid, 0); },
        [this, devid](int oid, int osid) {
            float value = 0;
            GetObjValueFloat(devid, oid, osid, value);
            return value;
        });
    for (const BeamWrite& write : writes)
        NotifyI32(Key(write.id, write.sid), write.value, Derived, false);
    if (trigger == kIntParameter)
        SetWidthLimits(id, sid);
}

// The width angle a beam can take follows its element count.
void ModelHandler::SetWidthLimits(int id, int sid)
{
    int beam = -1;
    if (sid == kBeam1CountSid)
        beam = 0;
    else if (sid == kBeam2CountSid || (traits_.family != Family::KELO3JUV && (sid == 18 || sid == 28)))
        beam = 1;
    if (beam < 0)
        return;
    int minimum = 0, maximum = 0;
    beamArray_->WidthLimits(beam, minimum, maximum);
    const Obj width = Key(id, beam == 0 ? 13 : 23);
    SetObjectMin(width, float(minimum));
    SetObjectMax(width, float(maximum));
}

} // namespace models

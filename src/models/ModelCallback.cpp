// The device object callback of the model handlers: every int value published for the handler's
// device (user changes, device answers on the default route, group values) reaches it. It
// writes user changes to the device, mirrors linked channels, runs the level conversions, decodes
// the speaker test, keeps the group-slot count and feeds the group engine. Runs on the
// publishing thread.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "model/ObjectT.h"

namespace models {

using model::Obj;
using model::ObjectT;
namespace Dev = device::DeviceObject;

namespace {

constexpr int kNotFromDevice = 0x400;
constexpr int kNoMirror = 0x200;

Obj Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }

bool InPairA(int id, int sid)
{
    return (id == 50 && sid >= 10 && sid <= 29) || (id == 100 && sid % 10 == 0);
}

bool InPairB(int id, int sid)
{
    return (id == 52 && sid >= 10 && sid <= 29) || (id == 102 && sid % 10 == 0);
}

} // namespace

bool ModelHandler::WritesUserValue(int id, int sid) const
{
    if (traits_.mixerLayout)
        return true;
    if (id == 20 || ((id == 22 || id == 24) && sid < 14))
        return false;
    const int guard = traits_.thresholdGuardFrom;
    if (guard != 0 && id >= guard && id <= 29 && sid % 10 == 0) {
        SV_LOG(base::LogLevel(traits_.thresholdGuardLog), traits_.className,
               "::DeviceObjectCallback: Warning shouldnt Send Limiter Threshold in dBFs");
        return false;
    }
    return true;
}

int ModelHandler::DeviceObjectCallback(int devid, device::ObjectO* object, int flags)
{
    const auto* ints = dynamic_cast<const ObjectT<int>*>(object);
    if (!ints)
        return 0;
    const int id = object->id;
    const int sid = object->sid;
    const int first = ints->data.empty() ? 0 : ints->data.front();

    if (traits_.mixerLayout && id == 100 && sid == 11)
        SV_LOG(base::LogDebug, traits_.className, "::DeviceObjectCallback: ");
    if (traits_.mixerLayout && id == 20 && sid == 10)
        SV_LOG(base::LogDebug, traits_.className, "::DeviceObjectCallback: Gain=", first);

    // 1. Link flags: a value that mirrors the device or another channel is not mirrored again.
    bool linkA = false;
    bool linkB = false;
    if (!(flags & (kNoMirror | device::HandlerFlag::FromDevice))) {
        linkA = traits_.linkA && ObjectValueOr(61003, 10, 0) != 0;
        linkB = traits_.linkB && ObjectValueOr(61003, 11, 0) != 0;
    }

    // 2. User changes go to the device.
    if (id < 1000 && !(flags & device::HandlerFlag::FromDevice) && WritesUserValue(id, sid))
        SendWrite(id, sid, ints->data);
    if (traits_.stopsOnEmptyValues && ints->data.empty())
        return 0;

    // 3. The page's command word goes to the device's command object.
    if (id == 62001 && sid == 10 && !ints->data.empty())
        SendWrite(7, 10, ints->data);

    // 4. Model extras.
    if (!ModelExtras(id, sid, first))
        return 0;

    // 5. Level conversions.
    if (IsListed(traits_.levelIds, id))
        OnLevelObjectChange(id, sid, first, flags, sid >= 90);

    // 6. Beam steering of the array master.
    if (traits_.beam && !IsSlave())
        ApplyBeamSteering(id, sid, flags);

    // 7. Program-side objects end here.
    if (id > 1000)
        return 0;

    // 8. Speaker test.
    if (id == 21 && sid == 39)
        SpeakerTest(ints->data);

    // 9. Group-slot count.
    if (id == 100 && sid == 0)
        nGroupSlotCount = first;

    // 10. Group slots.
    PassGroupSlot(devid, id, sid, flags);

    // 11. Level block.
    if (id == 8 && traits_.levelBlockChannels > 0)
        OnObj8Change(8, sid, first, flags, traits_.levelBlockChannels);

    // 12. Channel links.
    if (traits_.linkA)
        MirrorLinks(id, sid, first, flags, linkA, linkB);
    return 0;
}

// False when the callback ends here.
bool ModelHandler::ModelExtras(int id, int sid, int value)
{
    const bool pageObject = id >= Dev::kControlFirst && id <= Dev::kControlLast;
    if (traits_.selectors != SelectorKind::None) {
        if (traits_.selectors == SelectorKind::Kelo && id == 7 && sid >= 70 && sid <= 72)
            UnpackSelector(sid, value);
        if (id == 61008)
            PackSelector(sid, value);
        return !pageObject;
    }
    if (!traits_.beam || IsSlave())
        return true;
    if (id == Dev::kHandlerControl && sid == 45)
        MasterWarning();
    if (id == Dev::kHandlerControl && sid == 60)
        DecideRole(value);
    return true;
}

// The master's lamp warns while one of its linked units is not connected.
void ModelHandler::MasterWarning()
{
    if (nArrayRole.load() != 1 || !pShell)
        return;
    const std::vector<int> units = GetLinkedUnits();
    if (units.empty())
        return;
    bool warning = false;
    for (int devid : units) {
        device::CDeviceHandler* unit = pShell->FindDeviceHandler(devid);
        if (unit && unit->GetConState() != comm::ComConnected)
            warning = true;
    }
    SetTileWarning(warning);
}

void ModelHandler::DecideRole(int value)
{
    if (value != 2)
        return;
    const int oldRole = ObjectValueOr(15, 1, 0);
    int role = -1;
    for (const RoleByName& entry : traits_.beam->roles)
        if (deviceInfo.DevName == entry.name)
            role = entry.role;
    if (role < 0)
        return;
    nArrayRole = role;
    nLinkedCount = role == 1 ? 1 : 0;
    {
        std::lock_guard lock(csLinkedUnits);
        linkedUnits.clear();
    }
    if (role == 1)
        LinkSlaveDevices();
    if (role != oldRole) {
        NotifyI32(Key(15, 1), role, 0x500, false);
        SendWriteI32(15, 1, role);
    }
    const std::vector<int> units = GetLinkedUnits();
    UpdateArrayTotals(role == 1 && !units.empty() ? units.front() : -1);
}

void ModelHandler::SpeakerTest(const std::vector<int>& values)
{
    const size_t count = size_t(traits_.speakerTestValues);
    const int channels = traits_.speakerTestChannels;
    SV_LOG(base::LogDebug, "Values geht. Count=", int(values.size()));
    if (values.size() != count)
        return;
    for (int i = 0; i < channels; ++i) {
        const uint32_t word = uint32_t(values[size_t(i)]);
        const int result = int(word & 0xFFFF);
        int state = int((word >> 24) & 0xF);
        const int active = int((word >> 28) & 0xF);
        SV_LOG(base::LogDebug, "Speakertest: CH", i + 1, " RES=", result, " State=", state, " active=", active);
        if (active == 0)
            state = 0;
        NotifyI32Array(Key(60006, 100 + i), {state}, device::HandlerFlag::FromDevice, true);
        NotifyI32Array(Key(60006, 200 + i), {result}, device::HandlerFlag::FromDevice, true);
    }
}

void ModelHandler::PassGroupSlot(int devid, int id, int sid, int flags)
{
    const int channel = id - 100;
    if (channel < 0 || channel >= traits_.groupChannels)
        return;
    if (sid < 10 || sid % 10 > 5)
        return;
    DoGroup(devid, sid / 10, channel, flags);
}

// Mirrors a channel's value to its linked partner. False when nothing was mirrored.
bool ModelHandler::MirrorLinks(int id, int sid, int value, int flags, bool linkA, bool linkB)
{
    const bool logs = traits_.beam == nullptr;
    const auto mirror = [&](int partner) {
        NotifyI32(Key(partner, sid), value, 0x300, false);
        SendWriteI32(partner, sid, value);
    };
    if (linkA) {
        if (flags & kNotFromDevice) {
            if (logs)
                SV_LOG(base::LogWarning, traits_.className, "::DeviceObjectCallback: ERROR not from device");
            return false;
        }
        if (InPairA(id, sid)) {
            mirror(id + 1);
            return true;
        }
    }
    if (!traits_.linkB || !linkB)
        return false;
    if (flags & kNotFromDevice) {
        SV_LOG(base::LogWarning, traits_.className, "::DeviceObjectCallback: ERROR not from device");
        return false;
    }
    if (InPairB(id, sid)) {
        mirror(id + 1);
        return true;
    }
    return false;
}

} // namespace models

// Writing values to a device: the character and float values the hub hands to the model, the
// handler state that names and library texts update on the way, and the beam models' own write
// operations, which pass writes on to the linked units of an array.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/ObjectT.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <span>

namespace models {

using model::Obj;
using model::ObjectT;
namespace Dev = device::DeviceObject;

namespace {

constexpr int kFirstLocalId = 1000;              // ids from here on are the program's own
constexpr int kLibraryNameSid = 9;               // (9, 9): preset library name and version
constexpr int kSpeakerLibraryNameSid = 6;        // (9, 6): speaker library name and version
constexpr int kFirstPresetNameSid = 10;          // (9, 9 + n): name of preset n
constexpr int kLastPresetNameSid = 33;
constexpr uint16_t kPresetNameShownSid = 28;     // (60001, 28): name of the last preset
constexpr int kPresetNameFlags = 0x2000100;
constexpr int kBeamLinkedFloatIds[] = {70, 71};  // float objects a master passes to its units
constexpr int kOutGainId = 26;
constexpr int kOutDelayId = 24;
constexpr int kArrayInfoId = 15;

std::span<const uint8_t> BytesOf(const std::vector<char>& chars)
{
    return std::span(reinterpret_cast<const uint8_t*>(chars.data()), chars.size());
}

std::string TextOf(const std::vector<char>& chars) { return model::BufferToString(BytesOf(chars), true); }

// Objects whose characters travel as 32-bit words instead of a string. For ids 100 to 103 only
// sub-ids up to 9 count: (101, 9) is one, while (101, 10) is an input gain in the standard layout.
bool IsFixedNameObject(int id, int sid) { return id == Dev::kNameId || (id >= 100 && id <= 103 && sid <= 9); }

std::string ValuesText(const std::vector<int>& values)
{
    std::string text = "[";
    for (size_t k = 0; k < values.size(); ++k)
        text += (k ? ", " : "") + std::to_string(values[k]);
    return text + "]";
}

} // namespace

// Values from the hub ------------------------------------------------------------------------------

int ModelHandler::SendWrite(int, device::ObjectO* object, int flags)
{
    const auto* chars = dynamic_cast<const ObjectT<char>*>(object);
    if (!chars)
        return 0;
    const int id = object->id;
    const int sid = object->sid;
    // A value flagged FromDevice came from the device, so writing it would only echo it back. The
    // write's own result is dropped, and the function returns 0 on every path.
    if (id < kFirstLocalId && !(flags & device::HandlerFlag::FromDevice)) {
        SendWrite(id, sid, chars->data);
        if (traits_.logsCharWrites)
            SV_LOG(base::LogDebug, traits_.className, "::SendWrite: Obj(", id, ",", sid, ")");
    }
    // Runs for both directions, so the handler's record follows a name set in the program as well
    // as one read from the device, whether or not the write went through.
    if (id == Dev::kNameId)
        TakeNameObject(sid, chars->data);
    return 0;
}

// Names and library texts on their way to or from the device update the handler's own record
// of them.
void ModelHandler::TakeNameObject(int sid, const std::vector<char>& chars)
{
    if (sid == Dev::kDeviceNameSid) {
        SetUserName(TextOf(chars));
        return;
    }
    if (sid == kLibraryNameSid || sid == kSpeakerLibraryNameSid) {
        const bool speakers = sid == kSpeakerLibraryNameSid;
        // The callback holds chars by reference, so UpdateDeviceInfo has to run it before this
        // function returns.
        UpdateDeviceInfo([speakers, &chars](device::DeviceInfo& info) {
            // The version starts from the stored number, so that number stays if
            // SplitTrailingNumber does not set a new one.
            int version = speakers ? info.SpkVersion : info.Version;
            (speakers ? info.SpkLib : info.LibName) = model::SplitTrailingNumber(BytesOf(chars), version);
            (speakers ? info.SpkVersion : info.Version) = version;
        });
        return;
    }
    if (sid < kFirstPresetNameSid || sid > kLastPresetNameSid)
        return;
    // The characters are copied into the closure because the caller's vector may be gone when it
    // runs. Sub-id 10 becomes preset 1 and 33 becomes preset 24. The closure holds a plain this
    // pointer, so the handler must still exist at that time.
    RunOnGuiThread([this, sid, chars] {
        if (!TakeLastPresetName(sid - 9, chars))
            return;
        NotifyString(Obj(Dev::kHandlerControl, kPresetNameShownSid), std::string(chars.begin(), chars.end()),
                     kPresetNameFlags, false);
    });
}

int ModelHandler::SendWriteFloat(int, device::ObjectO* object, int flags)
{
    const auto* floats = dynamic_cast<const ObjectT<float>*>(object);
    if (!floats)
        return 0;
    // Steering is worked out before the value itself is written, and it also runs for values that
    // come from the device unless TriggersSteering turns them down. A slave does not steer from
    // here.
    if (traits_.beam && !IsSlave() && TriggersSteering(object->id, object->sid, flags))
        ApplyBeamSteering(object->id, object->sid, flags);
    if (object->id < kFirstLocalId && !(flags & device::HandlerFlag::FromDevice))
        SendWrite(object->id, object->sid, floats->data);
    return 0;
}

// The beam parameters whose change recomputes the steering.
bool ModelHandler::TriggersSteering(int id, int sid, int flags) const
{
    const BeamTraits* beam = traits_.beam;
    if (!beam || id != beam->beamId)
        return false;
    if (!beam->steersOnDeviceData && (flags & device::HandlerFlag::DeviceData))
        return false;
    // The sub-ids come in pairs ten apart. Sub-id 14, for example, triggers the steering only
    // where usesOffset is set, while 12 does so whatever usesOffset says.
    return sid == 12 || sid == 22 || sid == 13 || sid == 23
           || (beam->usesOffset && (sid == 14 || sid == 24 || sid == 18 || sid == 28));
}

// Writes to the connection ---------------------------------------------------------------------------

bool ModelHandler::ForwardsWrites() const
{
    return traits_.beam && traits_.beam->linksUnits;
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<char>& chars)
{
    if (!traits_.beam)
        return CDeviceHandler::SendWrite(id, sid, chars);
    // Only a physical device without a connection stops here; a handler that is not physical goes
    // on to the write even when it is not connected.
    if (!IsConnected() && IsPhysical()) {
        SV_LOG(base::LogDebug, traits_.className, "::SendWrite<char>: ", com.GetHost(), " OBJ(", id, ",", sid,
               ") Warning not connected");
        return 0;
    }
    if (IsFixedNameObject(id, sid)) {
        std::vector<int> words;
        model::StringToWords4(BytesOf(chars), words);
        // ForwardToLinkedUnits also decides whether this device still gets the write: false drops
        // it here, and the caller gets 0.
        if (ForwardsWrites() && !ForwardToLinkedUnits(id, sid, words)) {
            SV_LOG(base::LogDebug, traits_.className, "::SendWrite<char>: Send Removed ", GetConnection().Text,
                   " OBJ(", id, ",", sid);
            return 0;
        }
        return com.WriteI32s(id, sid, words, false);
    }
    SV_LOG(base::LogInfo, traits_.className, "::SendWrite<char>: ", GetConnection().Text, " OBJ(", id, ",", sid,
           ") IGNORING");
    const std::string text = TextOf(chars);
    return com.WriteString(id, sid, std::vector<char>(text.begin(), text.end()), false);
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<int>& values)
{
    if (!traits_.beam)
        return CDeviceHandler::SendWrite(id, sid, values);
    if (id == kOutGainId)
        SV_LOG(base::LogDebug, traits_.className, "::SendWrite:: sending outgain to connected device(Master) devid: ",
               GetDeviceKey());
    // Sub-ids 14 to 21 are the delays of output channels 0 to 7. This test and the gain test above
    // affect the log only; the values take the common path below.
    if (id == kOutDelayId && sid >= 14 && sid <= 21)
        SV_LOG(base::LogDebug, traits_.className,
               "::SendWrite:: sending outdelay to connected device(Master) devid: ", GetDeviceKey());
    const bool logsArray = !traits_.beam->ownIntWrite;
    if (logsArray && id == kArrayInfoId)
        SV_LOG(base::LogNote, traits_.className, "::SendWrite: ", GetConnection().Text, " Obj(", id, ",", sid,
               ") =", ValuesText(values), " connected=", IsConnected() ? "true" : "false");
    // Forwarding comes before the connection test, so ForwardToLinkedUnits gets the values even
    // while this device is offline. The character write tests the connection first.
    if (ForwardsWrites() && !ForwardToLinkedUnits(id, sid, values))
        return 0;
    if (IsConnected())
        return com.WriteI32s(id, sid, values, false);
    if (logsArray)
        SV_LOG(base::LogDebug, traits_.className, "::SendWriteI32: ERROR NoConnection on Send ",
               GetConnection().Text, " OBJ(", id, ",", sid, ") value=", ValuesText(values));
    return 0;
}

int ModelHandler::SendWriteI32(int id, int sid, int value)
{
    if (!traits_.beam)
        return CDeviceHandler::SendWriteI32(id, sid, value);
    if (traits_.beam->ownIntWrite) {
        // This path calls ForwardToLinkedUnits without asking ForwardsWrites, unlike the vector
        // write, so linksUnits has no say here.
        if (!ForwardToLinkedUnits(id, sid, {value})) {
            SV_LOG(base::LogDebug, traits_.className, "::SendWriteI32: Send Removed ", GetConnection().Text, " OBJ(",
                   id, ",", sid, ") value=", value);
            return 0;
        }
        SV_LOG(base::LogDebug, traits_.className, "::SendWriteI32: ", GetConnection().Text, " OBJ(", id, ",", sid,
               ") value=", value);
        return IsConnected() ? WriteObjectInt32(com, id, sid, value, false) : 0;
    }
    // The one-element vector sends the value through the vector overload, with its forwarding,
    // logging and connection test.
    return SendWrite(id, sid, std::vector<int>{value});
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<float>& values)
{
    if (!traits_.beam)
        return CDeviceHandler::SendWrite(id, sid, values);
    if (GetArrayRole() == 1)
        PassFloatsToLinkedUnits(id, sid, values);
    return IsConnected() ? com.WriteFloats(id, sid, values, false) : 0;
}

// A master refreshes its links first; its float objects 70 and 71 also go to its linked units, which write them to their
// own devices: as many as the family's float units.
void ModelHandler::PassFloatsToLinkedUnits(int id, int sid, const std::vector<float>& values)
{
    // Links are refreshed on each float write of a master, before the id filter, so GetLinkedUnits
    // below reads the list after the refresh.
    LinkSlaveDevices();
    if (std::find(std::begin(kBeamLinkedFloatIds), std::end(kBeamLinkedFloatIds), id) == std::end(kBeamLinkedFloatIds))
        return;
    const std::vector<int> units = GetLinkedUnits();
    // The smaller of the two counts wins: three linked units with floatUnits 2 reach the first two
    // units, and with floatUnits 4 all three.
    const size_t count = std::min(units.size(), size_t(traits_.beam->floatUnits));
    for (size_t k = 0; k < count; ++k)
        pDispatch->PublishValue<float>(units[k], Obj(uint16_t(id), uint16_t(sid)), values, 0, this);
}

} // namespace models

// Device answers of the model handlers: int, float and byte answers go into the device's
// parameter list through the hub, error answers end loads and waits, acknowledgements end
// library writes. Runs on the connection's worker thread.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <cmath>

namespace models {

using model::Obj;
namespace Dev = device::DeviceObject;

namespace {


// States of nLastError during a library store: pending until an answer moves it, once, to accepted
// or refused.
constexpr int kLibraryPending = 1;
constexpr int kLibraryAccepted = 0;
constexpr int kLibraryRefused = 2;
// The handler's kEntryRefused is the negative of this value, so neither can be changed alone.
static_assert(-kLibraryRefused == device::CDeviceHandler::kEntryRefused);
constexpr int kMaxGroupSlotIndex = 9;

// An empty answer counts as 0, so callers cannot tell it from a real 0.
int First(const std::vector<int>& values) { return values.empty() ? 0 : values.front(); }

Obj Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }

bool IsLibraryStore(int id, int sid) { return id == Dev::kPresetId && (sid == 12 || sid == 13); }


} // namespace

// Acknowledgements and errors -------------------------------------------------------------------

void ModelHandler::OnAck(int id, int sid)
{
    ++nAckCount;
    NoteStoreAnswer(id, sid, 0);
    // Only the answer to a pending store counts: a late one after a time-out changes nothing.
    int pending = kLibraryPending;
    if (IsLibraryStore(id, sid))
        nLastError.compare_exchange_strong(pending, kLibraryAccepted);
}

// Decides solely whether OnError leaves out its log line; the error has been counted and noted by
// then.
bool ModelHandler::DropsError(int id, int sid) const
{
    switch (traits_.errorDrops) {
    case ErrorDrops::Id18:
        return id == 18;
    case ErrorDrops::BeamObjects:
        return id == 15 || (id >= 92 && id <= 97) || (id == 24 && sid >= 22) || (id == 26 && sid >= 90);
    case ErrorDrops::None:
        return false;
    }
    return false;
}

void ModelHandler::OnError(int id, int sid, int code)
{
    // The notes and the count come first, so errors that return early or are dropped below still
    // reach the live cycle and the store bookkeeping.
    NoteLiveError(id, sid);
    ++nErrorCount;
    NoteStoreAnswer(id, sid, code);
    if (id == 0) {
        if (sid == 0 || sid == 1)
            return;
        // The device answers in order, so even a refused end marker shows that everything before
        // it was dealt with; the load is reported done instead of staying open.
        if (sid == Dev::kLoadEndSid) {
            ChangeDeviceState(device::CDS_LOADDONE, 0);
            return;
        }
        if (sid == Dev::kWaitMarkerSid) {
            // A refusal answers the wait as well; it is logged when AnswerWait finds nothing to
            // answer.
            if (!AnswerWait(id, sid))
                SV_LOG(base::LogNote, traits_.className, "::OnError: ?");
            return;
        }
    } else if (id == Dev::kIdentityId && sid == Dev::kSerialSid && life_.State() == device::LifeState::Linked) {
        // A refused serial number is passed on as 0, so that identification goes on instead of
        // waiting for a value that will not come. In other life states the refusal is merely
        // logged.
        TakeIdentity(0);
    } else if (IsLibraryStore(id, sid)) {
        int pending = kLibraryPending;
        // As in OnAck, the exchange succeeds only while the store is pending, so a refusal after a
        // time-out leaves the result alone.
        nLastError.compare_exchange_strong(pending, kLibraryRefused);
    } else if (DropsError(id, sid)) {
        return;
    }
    if (traits_.variant1)
        SV_LOG(base::LogNote, traits_.className, "::OnError Obj(", id, ",", sid, ") Errorcode=", code);
    else
        SV_LOG(base::LogNote, traits_.className, "::OnError ", GetConnection().Text, " Obj(", id, ",", sid,
               ") Errorcode=", code);
}

// What the device runs now (after an update it differs from what its record held when the device
// was found): the version (1, 12) and the name it goes by (9, 2), which its firmware sets. The
// record follows the device, and the program is told of a change.
void ModelHandler::TakeFirmwareAnswer(int id, const std::vector<int>& values)
{
    if (values.empty() || replacedBySerial_.load() != 0) // another device's tells the record nothing
        return;
    // The hardware version is in the upper 16 bits and the software version in the lower:
    // 0x00020005 gives 2 and 5. Unsigned, so that the shift brings in no sign bits.
    const auto bits = static_cast<uint32_t>(values.front());
    std::string name = model::WordsToString(values, device::kNameLength);
    // Cuts the name at its first NUL. Without one, find gives npos, a position erase would reject
    // with an exception; clamped to the size, it cuts nothing.
    name.erase(std::min(name.find('\0'), name.size()));
    bool changed = false;
    UpdateDeviceInfo([&](device::DeviceInfo& info) {
        // A copy, because info is overwritten below and the comparison needs the old values; an
        // answer that repeats them is not reported.
        const device::DeviceInfo before = info;
        if (id == Dev::kIdentityId) {
            info.HwVersion = static_cast<int32_t>(bits >> 16);
            info.SwVersion = static_cast<int32_t>(bits & 0xFFFFu);
        } else {
            info.Name = name;
        }
        changed = info.HwVersion != before.HwVersion || info.SwVersion != before.SwVersion || info.Name != before.Name;
    });
    // changed is set inside the callback, so this relies on UpdateDeviceInfo having run it before
    // returning.
    if (changed && pShell)
        RunOnGuiThread([this] { pShell->ReportFirmwareVersion(GetDeviceKey()); });
}

// Byte and float answers ---------------------------------------------------------------------------

// Ids from Dev::kFirstProgramId on are the program's own display and command objects; one named
// in an answer would run a program command on the connection's thread.
bool ModelHandler::IsProgramObject(int id, int sid) const
{
    if (id < Dev::kFirstProgramId)
        return false;
    SV_LOG(base::LogNote, traits_.className, "::OnRead: ignoring Obj(", id, ",", sid, ") from the device");
    return true;
}

void ModelHandler::OnReadBytes(int id, int sid, const std::vector<char>& chars)
{
    // Noted before the checks below, so an answer that is thrown away still counts as a sign that
    // the device answers.
    NoteLiveAnswer();
    if ((traits_.dropsAnswersWhileRemoving && IsRemovePending()) || IsProgramObject(id, sid))
        return;
    DeviceData_Change(Key(id, sid), chars, 1);
}

// A value is noted after it is stored: the tick that tells the pages of it shows it.
void ModelHandler::OnReadFloat(int id, int sid, const std::vector<float>& values)
{
    TakeFloats(id, sid, values);
    NoteLiveValue(id, sid);
}

void ModelHandler::TakeFloats(int id, int sid, const std::vector<float>& values)
{
    if ((traits_.dropsAnswersWhileRemoving && IsRemovePending()) || IsProgramObject(id, sid))
        return;
    // The readings are decoded and then also stored whole under (48, 104), unlike the int blocks
    // in TakeInts, which return after decoding.
    if (id == 48 && sid == 104)
        DecodeLiveFloats(values);
    // The pointer is tested first, since families without a beam have none; their object 15 is
    // stored like any other.
    if (traits_.beam && (id == 15 || id == traits_.beam->beamId))
        OnArrayFloatAnswer(id, sid, values);
    else
        DeviceData_Change(Key(id, sid), values, 1);
}

// Int answers --------------------------------------------------------------------------------------

void ModelHandler::TraceBeamAnswer(int id, int sid, const std::vector<int>& values) const
{
    const std::string prefix = std::string(traits_.className) + "::OnReadI32: ";
    if (values.size() == 1)
        SV_LOG(base::LogDebug, prefix, "OBJ(", id, ",", sid, ") value=", values.front());
    else
        SV_LOG(base::LogDebug, prefix, "OBJ(", id, ",", sid, ") count=", int(values.size()));
    // The labelled line needs a single value of object 15; sub-ids other than the four below leave
    // label null and add no line.
    if (id != 15 || values.size() != 1)
        return;
    const char* label = sid == 10 ? " Speakerheight=" : sid == 11 ? " Speakercount=" : sid == 20 ? " BoxHeight="
                         : sid == 21                             ? " BoxSpeakerCountd="
                                                                 : nullptr;
    if (label)
        SV_LOG(base::LogWarning, prefix, "devid=", GetDeviceKey(), label, values.front());
}

void ModelHandler::OnReadI32(int id, int sid, const std::vector<int>& values)
{
    TakeInts(id, sid, values);
    // Runs whichever way TakeInts returned, so dropped and specially routed answers are noted too.
    NoteLiveValue(id, sid);
}

// The order of the tests is the routing: the first branch that returns takes the answer, and what
// none of them claims reaches RouteDefault.
void ModelHandler::TakeInts(int id, int sid, const std::vector<int>& values)
{
    if ((traits_.dropsAnswersWhileRemoving && IsRemovePending()) || IsProgramObject(id, sid))
        return;
    if (traits_.tracesAnswers)
        TraceBeamAnswer(id, sid, values);
    if (id == 0)
        return;
    // Neither this nor the firmware branch returns, so the answer also goes on to the routes below
    // and is stored there.
    if (id == Dev::kIdentityId && sid == Dev::kSerialSid && life_.State() == device::LifeState::Linked)
        TakeIdentity(First(values));
    if ((id == Dev::kIdentityId && sid == Dev::kFirmwareVersionSid) || (id == Dev::kNameId && sid == Dev::kFirmwareNameSid))
        TakeFirmwareAnswer(id, values);
    if (id == 48 && sid >= 100 && sid <= 103) {
        DecodeLiveValues(sid, values);
        return;
    }
    // A device may hold an object the live status also gives (a channel's temperature): its
    // answer replaces what the widgets show, so the next decoded value must be published.
    liveShown_.Forget(Key(id, sid));
    // In these families sub-ids 0 to 9 of objects 100 and 101 are texts; from 10 on they stay
    // numbers.
    const bool beamText = traits_.inputNamesAsText && (id == 100 || id == 101) && sid < 10;
    if (id == Dev::kNameId || beamText) {
        RouteText(id, sid, values);
        return;
    }
    if (id == Dev::kSerialCharsId) {
        // The characters come packed in the first int; further ints are ignored, and an empty
        // answer is unpacked as 0.
        const auto bytes = model::Int32ToBytes(First(values));
        const std::vector<char> chars(bytes.begin(), bytes.end());
        if (traits_.modePublications)
            NotifyCharsMode(Key(id, sid), chars, true, false);
        else
            DeviceData_Change(Key(id, sid), chars, 1);
        return;
    }
    if (id == Dev::kPresetId) {
        RoutePresets(sid, values);
        return;
    }
    if (id == 6) {
        RouteStatus6(sid, values);
        return;
    }
    if (id == 24) {
        RouteRanges(sid, values);
        return;
    }
    // The array's element counts: (15, x) and the beam object (B, x).
    const bool arrayCount = traits_.beam && (id == 15 || id == traits_.beam->beamId);
    if (arrayCount) {
        OnArraySizeAnswer(id, sid, First(values));
        return;
    }
    if (id == 20 || id == 22) {
        DeviceData_Change(Key(id, sid), values, 0);
        return;
    }
    RouteDefault(id, sid, values);
}

void ModelHandler::RouteDefault(int id, int sid, const std::vector<int>& values)
{
    DeviceData_Change(Key(id, sid), values, 3);
    if (id == 8 && sid == 10 && traits_.mirrorsLevel10)
        DeviceData_Change(Key(60007, 26), values, 1);
}

void ModelHandler::RouteText(int id, int sid, const std::vector<int>& values)
{
    const std::string text = model::WordsToString(values, device::kNameLength);
    switch (traits_.textRoute) {
    case TextRoute::NotifyAndData:
        NotifyString(Key(id, sid), text, 0x2100500, false);
        DeviceData_ChangeString(Key(id, sid), text, 1);
        return;
    case TextRoute::Data:
        DeviceData_ChangeString(Key(id, sid), text, 3);
        return;
    case TextRoute::Notify:
        NotifyString(Key(id, sid), text, 0x2100500, false);
        return;
    }
}

void ModelHandler::RoutePresets(int sid, const std::vector<int>& values)
{
    if (sid == 11) {
        // Stored under the handler's control object first and under its own key second.
        DeviceData_Change(Key(Dev::kHandlerControl, 20), values, 3);
        DeviceData_Change(Key(Dev::kPresetId, 11), values, 1);
        return;
    }
    const int channels = traits_.speakerAnswerChannels;
    // Sub-id 100 + k is stored as 14 + k: with four channels, 100 to 103 become 14 to 17, and 104
    // goes on to the tests below.
    if (sid >= 100 && sid < 100 + channels) {
        const int k = sid - 100;
        if (traits_.speakerAnswersToo) {
            DeviceData_Change(Key(Dev::kPresetId, 14 + k), values, 3);
            DeviceData_Change(Key(Dev::kPresetId, sid), values, 1);
        } else {
            DeviceData_Change(Key(Dev::kPresetId, 14 + k), values, 1);
        }
        return;
    }
    if (traits_.clearsSpeakerMarks) {
        // 13, 14 and 30 all mean channel 0; the two ranges below begin one higher, at channel 1.
        // With four channels, 16 clears channel 2 and 33 clears channel 3. These answers clear the
        // mark and are not stored.
        if (sid == 13 || sid == 14 || sid == 30) {
            ResetSpeakerChange(0);
            return;
        }
        if (sid > 14 && sid < 14 + channels) {
            ResetSpeakerChange(sid - 14);
            return;
        }
        if (sid > 30 && sid < 30 + channels) {
            ResetSpeakerChange(sid - 30);
            return;
        }
    }
    // Where the trait is off, the remaining preset answers end here without being stored.
    if (traits_.presetAnswersDefault)
        RouteDefault(Dev::kPresetId, sid, values);
}

void ModelHandler::RouteStatus6(int sid, const std::vector<int>& values)
{
    const int first = First(values);
    const bool pair = sid == 85 || sid == 86;
    if (traits_.status6 == Status6Rule::PairMaximum) {
        if (pair) {
            const int partner = ObjectValueOr(6, sid == 85 ? 88 : 85, 0);
            DeviceData_Change(Key(6, sid), std::max(first, partner), 1);
        }
    } else if (traits_.status6 == Status6Rule::ArrayTemperature) {
        DeviceData_Change(Key(6, sid), first, 1);
        if (pair) {
            // A partner that has no value yet counts as 0, so a positive first reading stands
            // alone until the other comes.
            const int partner = ObjectValueOr(6, sid == 85 ? 86 : 85, 0);
            // A tenth of the higher reading, cut to a whole number: 437 and 452 give 45.2, stored
            // as 45 under (6, 4).
            DeviceData_Change(Key(6, 4), int(std::trunc(std::max(first, partner) * 0.1)), 1);
        }
    }
    RouteDefault(6, sid, values);
}

void ModelHandler::RouteRanges(int sid, const std::vector<int>& values)
{
    if (traits_.mixerLayout) {
        // Sub-ids 1 and 2, which set maxima in the other families, are ignored for a mixer.
        if (sid != 1 && sid != 2)
            DeviceData_Change(Key(24, sid), values, 3);
        return;
    }
    const int first = First(values);
    const int c1 = traits_.rangeChannels.inputs;
    const int c2 = traits_.rangeChannels.outputs;
    if (sid == 1) {
        // The slot count comes from the device: the delay objects of the slots end at sub-id 39.
        const int slots = std::clamp(nGroupSlotCount.load(), -1, kMaxGroupSlotIndex);
        // slots is the highest slot index, not a count: -1 skips the inner loop, and 9 covers
        // sub-ids 30 to 39.
        for (int c = 0; c < c1; ++c) {
            SetObjectMax(Key(24, 10 + c), first);
            for (int j = 0; j <= slots; ++j)
                SetObjectMax(Key(100 + c, 30 + j), first);
            // Published once per input, after that input's own maxima are set.
            DeviceData_Change(Key(24, 1), values, 1);
        }
        return;
    }
    if (sid == 2) {
        for (int i = 0; i < c2; ++i) {
            SetObjectMax(Key(24, 14 + i), first);
            DeviceData_Change(Key(24, 2), values, 1);
        }
        return;
    }
    DeviceData_Change(Key(24, sid), values, traits_.rangesAsLevels ? 3 : 0);
}

} // namespace models

// Parameter write path of the device handler: the hub callbacks, the control objects and the
// writes to the device.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "device/DeviceDialogs.h"
#include "device/EffectCodes.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/RackDesignerLink.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/StringHelpers.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace device {

using model::ObjectT;
namespace Dev = DeviceObject;

namespace {

// A speaker store's answer before the device gave one (device error codes are positive).
constexpr int kStoreAnswerPending = -1;

bool IsSpeakerObject(const ObjectO& object) { return object.HasAny(model::ObjectFlag::SPKLIB); }

// Reads an int object's first element. A null pointer, another value type and an empty array all
// give 0, so a caller cannot tell these from a stored 0.
int FirstValue(const ObjectO* object)
{
    const auto* ints = dynamic_cast<const ObjectT<int>*>(object);
    return ints && !ints->data.empty() ? ints->data.front() : 0;
}

// The clipboard arguments of a channel block selector.
struct BlockSelection {
    int flags;
    std::vector<int> effects;
    bool withChannel;
};

// Translates a selector into the arguments that both Copy and Paste hand to cp2, so a block is
// pasted with the same flags and effects it was copied with. An unknown selector returns false and
// leaves out untouched.
bool SelectionOf(int selector, BlockSelection& out)
{
    switch (selector) {
    case 0:
        out = {0, {E_IIR}, false};
        return true;
    case 1:
        out = {0x1031, {E_UNUSED}, false};
        return true;
    case 2:
        out = {0x1020, {E_UNUSED}, true};
        return true;
    case 3:
        out = {0x1010, {E_UNUSED}, true};
        return true;
    case 4:
        out = {0x1020, {E_XOVER}, true};
        return true;
    case 9:
        out = {0x1020, {E_RMSLIM, E_PEAKLIM}, true};
        return true;
    case 10:
        out = {0x1020, {E_IIR}, true};
        return true;
    case 11:
        out = {0x1010, {E_IIR}, true};
        return true;
    default:
        return false;
    }
}

} // namespace

// Hub callbacks -------------------------------------------------------------------------------

void CDeviceHandler::OnDispatch(int device, ObjectO* object, int flags)
{
    if (!object)
        return;
    // The value type alone picks the handler, and the handlers rely on it: they use static_cast on
    // the object without testing it again. An object of some other type is dropped silently.
    if (dynamic_cast<ObjectT<int>*>(object))
        OnDispatchInt(device, object, flags);
    else if (dynamic_cast<ObjectT<char>*>(object))
        OnDispatchChar(device, object, flags);
    else if (dynamic_cast<ObjectT<float>*>(object))
        OnDispatchFloat(device, object, flags);
}

void CDeviceHandler::CountSpeakerChange(const ObjectO& object, int flags)
{
    // Changes that carry either flag are left out, so only edits made on this side raise the
    // channel's count. The bitwise test binds before the ||, so either condition alone is enough
    // to skip.
    if (flags & (HandlerFlag::DeviceData | HandlerFlag::FromDevice) || !IsSpeakerObject(object))
        return;
    speakerChanges.Count(object.GetChannel());
}

int CDeviceHandler::OnDispatchFloat(int device, ObjectO* object, int flags)
{
    CountSpeakerChange(*object, flags);
    return SendWriteFloat(device, object, flags);
}

int CDeviceHandler::OnDispatchChar(int device, ObjectO* object, int flags)
{
    CountSpeakerChange(*object, flags);
    const auto* chars = static_cast<ObjectT<char>*>(object);
    if (object->id == Dev::kSerialCharsId) {
        // The four characters are reinterpreted as one int in the host's byte order: on a
        // little-endian machine the bytes 1, 0, 0, 0 are sent as 1. Other lengths, and values that
        // came from the device, are not sent, yet the result is 0 in each case.
        if (chars->data.size() == 4 && !(flags & HandlerFlag::FromDevice)) {
            int32_t value = 0;
            std::memcpy(&value, chars->data.data(), 4);
            SendWriteI32(Dev::kSerialCharsId, object->sid, value);
        }
        return 0;
    }
    // Entry names begin at sub-index 10. Showing the name does not end the handling: the object
    // still goes on to SendWrite below.
    if (object->id == Dev::kNameId && object->sid >= 10)
        ShowLibraryEntryName(device, object->sid, chars->data);
    return SendWrite(device, object, flags);
}

// Names of library entries: presets first, then speakers.
void CDeviceHandler::ShowLibraryEntryName(int devid, int sid, const std::vector<char>& chars)
{
    // Both libraries share one 1-based numbering. With 5 presets, sid 14 is entry 5 and fills
    // preset row 4, while sid 15 is entry 6 and fills speaker row 0.
    const int entry = sid - 9;
    const int presets = GetPresetCount();
    const int speakers = GetSpeakerCount();
    const std::string name = model::BytesToString(chars);
    if (entry <= presets) {
        ChangeArrayCtrl(Obj(Dev::kHandlerControl, 100), entry - 1, 1, name);
        UpdatePresetDropList(1);
        return;
    }
    if (entry > presets + speakers)
        return;
    ChangeArrayCtrl(Obj(Dev::kHandlerControl, 110), entry - presets - 1, 1, name);
    for (int i = 0; i < GetOutputCount(); ++i) {
        // The planned speaker is held in the same shared numbering, so it is compared with entry
        // and not with the speaker's row. Each output that uses the renamed speaker gets its label
        // refreshed.
        const int speaker = ObjectValueOr(Dev::kPresetId, Dev::kPlannedSpeakerSidBase + i, 0);
        if (speaker > 0 && speaker == entry)
            ShowChannelSpeakerName(devid, i, entry);
    }
}

int CDeviceHandler::OnDispatchInt(int device, ObjectO* object, int flags)
{
    CountSpeakerChange(*object, flags);
    const int value = FirstValue(object);
    const int id = object->id;
    const int sid = object->sid;
    // Two ranges of the same object id name a channel's speaker, one with 8 sub-indices and one
    // with 18. Both only refresh the label here; the object then continues to its control or to
    // DeviceObjectCallback.
    if (id == Dev::kPresetId && sid >= Dev::kSpeakerSidBase && sid <= Dev::kSpeakerSidBase + 7)
        ShowChannelSpeakerName(device, sid - Dev::kSpeakerSidBase, value);
    else if (id == Dev::kPresetId && sid >= Dev::kPlannedSpeakerSidBase && sid <= Dev::kPlannedSpeakerSidBase + 17)
        ShowChannelSpeakerName(device, sid - Dev::kPlannedSpeakerSidBase, value);
    if (id >= Dev::kControlFirst && id <= Dev::kControlLast)
        return ExecuteControlObject(device, object, flags, value);
    return DeviceObjectCallback(device, object, flags);
}

// Runs the action behind a control object. Some branches return the action's own result and end
// there, while others act first and then pass the object on to DeviceObjectCallback. A new branch
// has to choose one of the two deliberately.
int CDeviceHandler::ExecuteControlObject(int devid, ObjectO* object, int flags, int value)
{
    const int id = object->id;
    const int sid = object->sid;
    const auto* ints = static_cast<const ObjectT<int>*>(object);
    if (id == Dev::kHandlerControl) {
        if (sid == 20)
            return ObjectCallback(value);
        if (sid == 21)
            return ShowPresetName(value);
        if (sid == 30)
            return StoreGroupSetup();
        if (sid == 40)
            return LoadPreset(-1);
        if (sid == 41)
            return StorePreset(-1);
        // Sub-indices 120 to 127 load presets 1 to 8, so 122 loads preset 3. The store range from
        // 140 maps the same way, and sub-indices 40 and 41 pass -1 in place of a number.
        if (sid >= 120 && sid <= 127)
            return LoadPreset(sid - 119);
        if (sid >= 140 && sid <= 147)
            return StorePreset(sid - 139);
        return DeviceObjectCallback(devid, object, flags);
    }
    switch (id) {
    case Dev::kSelection:
        switch (sid) {
        case 7:
            CopySelection(devid, ints->data);
            break;
        case 8:
            PasteSelection(devid, ints->data);
            break;
        case 9:
            SelectionCommand(devid, ints->data);
            break;
        case 12:
        case 22:
        case 32:
        case 42:
            // The tens digit carries the channel: 12, 22, 32 and 42 request channels 0, 1, 2 and
            // 3.
            RequestChannelData(3, (sid - 12) / 10);
            break;
        default:
            return 0;
        }
        return DeviceObjectCallback(devid, object, flags);
    case Dev::kOutputChannel:
        return ExecuteChannelControl(devid, object, flags, 2);
    case Dev::kOutputEq:
        return ExecuteChannelControl(devid, object, flags, 10);
    case Dev::kOutputXover:
        return ExecuteChannelControl(devid, object, flags, 4);
    case Dev::kOutputLimiters:
        return ExecuteChannelControl(devid, object, flags, 9);
    case Dev::kSpeakerControl:
        if (sid >= 200 && sid <= 207)
            return LoadSpeakerForChannel(sid - 200);
        if (sid >= 300 && sid <= 307) {
            // The dialog is filled only when debug and manufacturer mode are both on. The callback
            // below runs in either case.
            if (mainWindow.host.IsDebugMode() && mainWindow.host.IsManufacturerMode())
                mainWindow.dialogs.SpeakerManagerFill(devid, sid - 300);
            return DeviceObjectCallback(devid, object, flags);
        }
        return 0;
    default:
        return DeviceObjectCallback(devid, object, flags);
    }
}

// Copy, paste and reload of channel k: sub-indices 10k + 10, 11 and 12.
int CDeviceHandler::ExecuteChannelControl(int devid, ObjectO* object, int flags, int selector)
{
    const int sid = object->sid;
    const int k = (sid - 10) / 10;
    const int operation = (sid - 10) % 10;
    // Sub-index 31 gives k = 2 and operation 1, a paste to channel 2. The test for sid < 10 is
    // needed because division truncates towards zero: sid 5 would give k = 0 and operation -5,
    // pass the other two tests and end up as a reload of channel 0.
    if (sid < 10 || k > 7 || operation > 2)
        return 0;
    if (operation == 0)
        Copy(devid, selector, k);
    else if (operation == 1)
        Paste(devid, selector, k);
    else
        RequestChannelData(selector, k);
    return DeviceObjectCallback(devid, object, flags);
}

// Writes --------------------------------------------------------------------------------------

int CDeviceHandler::SendWrite(int id, int sid, const std::vector<char>& chars)
{
    const std::string text = model::BytesToString(chars);
    // Only a physical device needs a connection here. A handler that is not physical goes on to
    // com even while disconnected, unlike the int and float overloads below, which drop the write.
    if (!IsConnected() && IsPhysical()) {
        SV_LOG(base::LogDebug, "CDeviceHandler::SendWrite<char>: ", GetConnection().Text, " OBJ(", id, ",", sid,
               ") Warning not connected");
        return 0;
    }
    const bool fixedName = id == Dev::kNameId || (id >= 100 && id <= 103 && sid <= 9);
    if (fixedName) {
        std::vector<int> words;
        // Names travel as ints packed from the text, not as a string, so they take the same route
        // as numeric values.
        model::StringToWords4(text, words);
        return com.WriteI32s(id, sid, words, false);
    }
    SV_LOG(base::LogInfo, "CDeviceHandler::SendWrite<char>: ", GetConnection().Text, " OBJ(", id, ",", sid,
           ") IGNORING");
    return com.WriteString(id, sid, std::vector<char>(text.begin(), text.end()), false);
}

int CDeviceHandler::SendWrite(int id, int sid, const std::vector<int>& values)
{
    if (id == 90 && sid == 2)
        SV_LOG(base::LogDebug, "CDeviceHandler::SendWrite<int>: OBJ(9,9)");
    // Without a connection the value is dropped, not queued, and the result is 0. The float
    // overload and SendWriteI32 behave the same way.
    return IsConnected() ? com.WriteI32s(id, sid, values, false) : 0;
}

int CDeviceHandler::SendWrite(int id, int sid, const std::vector<float>& values)
{
    return IsConnected() ? com.WriteFloats(id, sid, values, false) : 0;
}

int CDeviceHandler::SendWriteI32(int id, int sid, int value)
{
    return IsConnected() ? com.WriteI32s(id, sid, {value}, false) : 0;
}

// Writes through the connection passed in, not through com, and makes no connection check of its
// own. It also lets the caller choose the now argument, which the SendWrite overloads fix to
// false.
int CDeviceHandler::WriteObjectInt32(comm::ComClass& connection, int id, int sid, int value, bool now)
{
    return connection.WriteI32s(id, sid, {value}, now);
}

// The object supplies only the key and the permission to write; the value sent is the one list
// holds under that key. Returns -1 for an object that is not writeable and -2 when the list lacks
// it. Text objects are skipped with 0.
int CDeviceHandler::SendObject0(const ObjectO& object, const model::ObjectList& list)
{
    if (!object.IsWriteable())
        return -1;
    const ObjectO* found = list.FindObject(object.Key());
    if (!found)
        return -2;
    if (const auto* ints = dynamic_cast<const ObjectT<int>*>(found))
        return SendWrite(int(found->id), int(found->sid), ints->data);
    if (const auto* floats = dynamic_cast<const ObjectT<float>*>(found))
        return SendWrite(int(found->id), int(found->sid), floats->data);
    if (dynamic_cast<const ObjectT<char>*>(found))
        return 0;
    SV_LOG(base::LogWarning, "CDeviceHandler::SendObject0: unkown type for Obj(", found->id, ",", found->sid,
           ")=", found->ShortDump());
    return 0;
}

int CDeviceHandler::LoadOL(const model::ObjectList& list)
{
    SV_LOG(base::LogDebug, "CDeviceHandler::LoadOL");
    if (list.GetType() != deviceInfo.Type) {
        SV_LOG(base::LogNote, "CDeviceHandler::LoadOL: Error wrong Preset");
        return -1;
    }
    // The job owns a copy of the list because this call returns before the job has run. The 0
    // returned here therefore says that the upload was queued, not that it succeeded.
    if (Gui().IsGuiThread() && jobs) {
        // The paced upload runs on the job queue so that the window keeps running.
        jobs->Do([this, copy = std::make_shared<model::ObjectList>(list)] { UploadList(*copy); });
        return 0;
    }
    return UploadList(list);
}

// Sends the changed, non-virtual objects in list order and blocks its thread during the pauses,
// which is why LoadOL keeps it off the GUI thread when a job queue exists.
int CDeviceHandler::UploadList(const model::ObjectList& list)
{
    for (const ObjectO& object : list) {
        if (!object.IsDirty() || object.HasAny(model::ObjectFlag::isvirtual))
            continue;
        // The pause comes before the object is sent, and only for sub-index 100 of these two id
        // ranges: (42, 100) waits, (42, 101) does not.
        const bool paced = ((object.id >= 40 && object.id <= 47) || (object.id >= 70 && object.id <= 77))
                           && object.sid == 100;
        if (paced)
            std::this_thread::sleep_for(std::chrono::milliseconds(kLoadPacingMs));
        SetObjectFromTyped(object);
    }
    if (nSpeakerCount >= 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kLoadPacingMs));
        CControlOnGui(CtlLoadOutputPreset);
    }
    return 0;
}

int CDeviceHandler::LoadSpeakerForChannel(int channel)
{
    const int speaker = ObjectValueOr(Dev::kSpeakerControl, channel + 10, 0);
    // The number is published with FromDevice, a flag CountSpeakerChange leaves out, and is
    // written to the device separately on the next line.
    NotifyI32(Obj(Dev::kPresetId, uint16_t(channel + Dev::kSpeakerSidBase)), speaker, HandlerFlag::FromDevice, true);
    SendWriteI32(Dev::kPresetId, channel + Dev::kSpeakerSidBase, speaker);
    // The channel now holds the speaker as loaded, so edits counted against the previous one no
    // longer apply.
    speakerChanges.Clear(channel);
    if (!IsPhysical())
        NotifyI32(Obj(Dev::kPresetId, uint16_t(channel + Dev::kPlannedSpeakerSidBase)), speaker,
                  HandlerFlag::FromDevice, false);
    else
        CControl(CtlLoadOutputPreset);
    return 0;
}

// On the GUI thread with a job queue this returns 0 at once and a failure shows up only in the
// log. Otherwise it blocks and returns the real outcome, where 1 means stored.
int CDeviceHandler::StoreGroupSetup()
{
    const auto report = [devid = GetDeviceKey()](int result) {
        if (result != 1)
            SV_LOG(base::LogWarning, "CDeviceHandler::StoreGroupSetup: ERROR the device did not store the setup devid=",
                   devid, " result=", result);
    };
    if (Gui().IsGuiThread() && jobs) {
        StoreGroupSetupThen(report);
        return 0;
    }
    int outcome = 0;
    // Capturing outcome by reference works only because StoreGroupSetupThen calls the completion
    // before it returns on this path. Both methods test the same thread and queue condition, and
    // the two tests must stay in step.
    StoreGroupSetupThen([&outcome, report](int result) {
        outcome = result;
        report(result);
    });
    return outcome;
}

void CDeviceHandler::StoreGroupSetupThen(Completion done)
{
    Publish<int>(GetDeviceKey(), Obj(Dev::kGroupVerifyId, 1), mainWindow.designer.GetDesignerDeviceValues(GetDeviceKey()),
                 0, false);
    GStoreGroupTable();
    // The device answers the store before the wait's probe: an error answer leaves its code.
    SetLastError(kLastErrorBusy);
    SendWriteI32(Dev::kPresetId, 12, 0);
    // Turns the wait's result and the last error into one number. If the wait gives 1 and the
    // device left code 5, the result is -5; with code 0, or with the busy mark still in place, it
    // stays 1. A failed wait is passed on unchanged, whatever the code.
    const auto outcome = [this](int waited) {
        const int code = GetLastError();
        return waited == 1 && code != 0 && code != kLastErrorBusy ? -code : waited;
    };
    if (!Gui().IsGuiThread() || !jobs) {
        const int result = outcome(Wait(kWaitAfterStoreMs));
        if (done)
            done(result);
        return;
    }
    // The device's answer is awaited on the job queue so that the window keeps running.
    WaitOnJobs(kWaitAfterStoreMs, [this, outcome, done = std::move(done)](int waited) {
        // The error code is read on the job thread as soon as the wait ends, and only the
        // completion is handed to the GUI thread. Reading it later would leave more time for
        // another operation to overwrite it.
        const int result = outcome(waited);
        if (done)
            RunOnGuiThread([done, result] { done(result); });
    });
}

int CDeviceHandler::StoreChannelSpeaker(int, int, const std::string&) { return 0; }

void CDeviceHandler::NoteStoreAnswer(int id, int sid, int code)
{
    // speakerStoreSid is -1 while no store is awaited, so answers that belong to no running store
    // are ignored.
    if (id != Dev::kPresetId || sid != speakerStoreSid.load())
        return;
    // Only the first answer counts: a late one after a time-out changes nothing.
    int pending = kStoreAnswerPending;
    speakerStoreAnswer.compare_exchange_strong(pending, code);
}

// Reports through done: 0 when this handler does not store channel speakers, 1 when the store
// succeeded or the device is not physical, and a negated device code when the device refused. On
// the first two paths, and when there is no job queue, done runs before this method returns.
void CDeviceHandler::StoreChannelSpeakerThen(int channel, int number, const std::string& name, Completion done)
{
    const auto finish = [done](int result) {
        if (done)
            done(result);
    };
    if (!StoresChannelSpeakers()) {
        StoreChannelSpeaker(channel, number, name);
        finish(0);
        return;
    }
    if (!IsPhysical()) {
        StoreChannelSpeaker(channel, number, name);
        finish(1);
        return;
    }
    // The device answers the store command before the wait's probe.
    speakerStoreAnswer = kStoreAnswerPending;
    // The pending mark is set before the sub-index is armed, and both before the command goes out.
    // NoteStoreAnswer is then ready even for an immediate answer, and the reset cannot wipe out
    // one that has already arrived.
    speakerStoreSid = Dev::kSpeakerStoreSidBase + channel;
    StoreChannelSpeaker(channel, number, name);
    const auto outcome = [this](int waited) {
        // Takes the answer and resets it in one atomic step, then disarms the sub-index, so
        // outcome must run just once per store. With a wait result of 1, answer 0 becomes 1 and
        // answer 7 becomes -7.
        const int answer = speakerStoreAnswer.exchange(kStoreAnswerPending);
        speakerStoreSid = -1;
        if (waited != 1)
            return waited;
        if (answer == kStoreAnswerPending)
            return -2; // the probe was answered, the store command never was
        return answer == 0 ? 1 : -answer;
    };
    if (!Gui().IsGuiThread() || !jobs) {
        finish(outcome(Wait(kWaitAfterStoreMs)));
        return;
    }
    WaitOnJobs(kWaitAfterStoreMs, [this, outcome, done = std::move(done)](int waited) {
        const int result = outcome(waited);
        if (done)
            RunOnGuiThread([done, result] { done(result); });
    });
}

int CDeviceHandler::Copy(int, int selector, int channel)
{
    BlockSelection selection;
    if (!SelectionOf(selector, selection))
        return -1;
    // Selectors 0 and 1 are not tied to a channel, so channel 0 is passed whatever the caller
    // gave. Paste follows the same rule.
    cp2.CopyByObjectTable(pDispatch, GetDeviceKey(), selection.flags, selection.effects,
                          selection.withChannel ? channel : 0);
    return 0;
}

int CDeviceHandler::Paste(int, int selector, int channel)
{
    BlockSelection selection;
    if (!SelectionOf(selector, selection))
        return -1;
    // Selector 0 can be copied but not pasted: the call counts as handled and changes nothing.
    if (selector == 0)
        return 0;
    cp2.Paste(pDispatch, GetDeviceKey(), selection.flags, selection.effects, selection.withChannel ? channel : 0);
    return 0;
}

// Looks through 8 x 8 x 3 objects and stops at the first that is not zero. For g = 2, c = 3 and
// base 20 it reads (102, 23). An object that cannot be read counts as having no value.
bool CDeviceHandler::HasGroupValues()
{
    for (int g = 0; g < 8; ++g)
        for (int c = 0; c < 8; ++c)
            for (int base : {10, 20, 30}) {
                int value = 0;
                if (GetObjValueI32(GetDeviceKey(), 100 + g, base + c, value) == 0 && value != 0)
                    return true;
            }
    return false;
}

} // namespace device

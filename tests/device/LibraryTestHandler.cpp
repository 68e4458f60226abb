/*
 * Defines a small library device: the object list that describes it, the keys its simulated stores
 * keep, and a handler that talks to it. Local changes go out through the send methods and the
 * object callback, while answers come in through the OnRead methods and are entered as device
 * data. The FromDevice flag stops such data from being sent back. A load ends with a marker read
 * whose error answer moves the handler to the connected state, and counters let tests observe
 * loads, reloads and calls made off the GUI thread.
 */
#include "LibraryTestHandler.h"

#include "device/GuiExecutor.h"
#include "model/StringHelpers.h"

namespace libfakes {

using device::HandlerFlag::FromDevice;
using model::Obj;
using model::ObjectT;
using namespace model::ObjectFlag;

namespace {
constexpr uint32_t kPlain = readable | writeable | storable;

template <typename T>
void Add(model::ObjectList& list, int id, int sid, uint32_t flags, std::vector<T> values, int channel = 0)
{
    auto object = std::make_unique<ObjectT<T>>(id, sid);
    object->flags = kPlain | flags;
    object->SetChannel(channel);
    object->min = T(-100000);
    object->max = T(100000);
    object->def = T(0);
    object->data = std::move(values);
    list.Add(std::move(object));
}
} // namespace

// Builds the whole object list anew on each call, so the simulator, the hub and the key selection
// can have their own copies. The list must stay in step with LibraryKeys and with the sizes in the
// handler's constructor.
model::ObjectList LibraryTypeList(int presets)
{
    model::ObjectList list;
    list.type = kLibraryType;
    list.name = kLibraryDevName;
    list.version = "7";
    for (int sid = 100; sid <= 103; ++sid)
        Add<int>(list, 1, sid, 0, {0});
    for (int sid : {10, 11, 12, 13, 14, 15})
        Add<int>(list, 5, sid, 0, {0});
    // Preset objects: output gains and mutes, an equaliser, a float and a text, group-slot
    // objects below and above sub-id 30.
    for (int c = 0; c < 2; ++c) {
        Add<int>(list, 26, 10 + 10 * c, preset | DSPPROC, {-10 * c}, c);
        Add<int>(list, 27, 10 + 10 * c, preset | DSPPROC, {0}, c);
        Add<float>(list, 40 + c, 100, preset | DSPPROC, {0.5f, -0.25f}, c);
    }
    Add<char>(list, 9, 200, preset | DSPPROC, std::vector<char>(16, 0));
    Add<int>(list, 52, 10, preset | DSPPROC, {3});
    // Sub-id 31 carries the preset flag like sub-id 10 above, but LibraryKeys leaves it out of the
    // preset store.
    Add<int>(list, 52, 31, preset | DSPPROC, {4});
    // Speaker objects of both outputs.
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k) {
            Add<int>(list, 80 + c, 10 + k, SPKLIB | DSPPROC, {k * 100}, c);
            // Add returns nothing, so the new object is reached as the last in the list. The value
            // 1 equals the id step between the outputs, 80 to 81.
            list[list.GetCount() - 1].inc_id = 1;
        }
    // Device settings; one marked DSPPROC stays out of them.
    Add<int>(list, 6, 8, issysparam, {1});
    Add<int>(list, 6, 9, issysparam | DSPPROC, {2});
    Add<int>(list, 18, 1, 0, {0});
    Add<int>(list, 10, 9, 0, {0});
    for (int sid : {6, 7, 8, 9})
        Add<char>(list, 9, sid, 0, std::vector<char>(16, 0));
    // The texts take sub-ids 10 to presets + 11; three presets give five texts, 10 to 14.
    for (int n = 1; n <= presets + 2; ++n)
        Add<char>(list, 9, n + 9, 0, std::vector<char>(16, 0));
    Add<int>(list, 60001, 20, preset, {0});
    Add<int>(list, 60000, 255, 0, {0});
    // Group objects of two channels.
    Add<int>(list, 16, 2, 0, {4});
    for (int i = 0; i < 4; ++i)
        Add<int>(list, 16, 10 + i, 0, std::vector<int>(30, 0));
    Add<int>(list, 100, 0, 0, {5});
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s < 5; ++s)
            Add<int>(list, 100 + c, s + 1, GROUPING, {-1, 0, 0, 0});
        for (int base : {10, 20, 30})
            for (int t = 0; t < 6; ++t)
                Add<int>(list, 100 + c, base + t, GROUPING, {0});
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 4; ++k)
                Add<int>(list, 50 + c, 30 + 4 * j + k, GROUPING, {k == 1 || k == 3 ? 1000 : 0});
        Add<int>(list, 20, 4 * c + 10, 0, {0});
        Add<int>(list, 22, c + 10, 0, {0});
        Add<int>(list, 24, c + 10, 0, {0});
    }
    return list;
}

// Sorts the objects into the stores by their flags; ids from kIdentify upwards go into none,
// whatever flags they carry.
sim::LibraryStores::Keys LibraryKeys(const model::ObjectList& list)
{
    sim::LibraryStores::Keys keys;
    for (const model::ObjectO& object : list) {
        if (object.id >= device::DeviceObject::kIdentify)
            continue;
        // Sub-ids from 30 on under ids 50 to 53 are the group bands, which are not part of a
        // preset: 52/10 is kept, 52/31 is not.
        if (object.HasAny(preset) && !(object.id >= 50 && object.id <= 53 && object.sid >= 30))
            keys.preset.push_back(object.Key());
        // Only the first output's keys are listed, so 80/10 to 80/13 are taken and the same
        // sub-ids under 81 are not.
        if (object.HasAny(SPKLIB) && object.GetChannel() == 0)
            keys.speaker.push_back(object.Key());
        // The mask asks for issysparam set and DSPPROC clear: 6/8 passes, 6/9 does not.
        if ((object.flags & (issysparam | DSPPROC)) == issysparam)
            keys.setting.push_back(object.Key());
    }
    return keys;
}

LibraryTestHandler::LibraryTestHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                       const device::HandlerServices& app, int presets_)
    : CDeviceHandler(info, hub, app), presets(presets_)
{
    nPresetCount = presets;
    nSpeakerCount = 2;
    SizeSpeakerChanges(2);
    // These sizes match LibraryTypeList: two channels, five slots, four table objects of id 16 and
    // ten bands. Change them together.
    InitGroupSlots(2, 5, 4, 10);
}

// Shutdown has to run here, because once the base destructor starts, virtual calls no longer reach
// the overrides of this class.
LibraryTestHandler::~LibraryTestHandler() { Shutdown(); }

int LibraryTestHandler::CControl(int command)
{
    // Counts calls from other threads without blocking them. A reload requested off the GUI thread
    // counts twice, once in ChangeDeviceState and once here.
    offGuiCalls += Gui().IsGuiThread() ? 0 : 1;
    return device::CDeviceHandler::CControl(command);
}

int LibraryTestHandler::SetUpdateMute(bool on)
{
    offGuiCalls += Gui().IsGuiThread() ? 0 : 1;
    return device::CDeviceHandler::SetUpdateMute(on);
}

int LibraryTestHandler::ChangeDeviceState(int request, int argument)
{
    using namespace device;
    offGuiCalls += Gui().IsGuiThread() ? 0 : 1;
    switch (request) {
    case CONNECTED:
    case CDS_RECONNECTED:
    case CDS_RELOAD:
        if (request == CDS_RELOAD)
            ++reloads;
        CControl(CtlLoadAll);
        SetStatusFlag(StatusOnline, true);
        // This marker read goes out after the load requests. Its error answer, caught in OnError,
        // is what signals that the load is over, so it must stay last.
        com.SendReadI32(0, DeviceObject::kLoadEndSid, false);
        return 0;
    case CDS_LOADDONE:
        // Online is set when loading begins, connected only now that it has ended.
        SetStatusFlag(StatusConnected, true);
        ++loadsDone;
        return 0;
    case CDS_LOADPRESET:
        ++loadPresetRequests;
        return SendWriteI32(DeviceObject::kPresetId, DeviceObject::kActualPresetSid, argument);
    default:
        return 0;
    }
}

int LibraryTestHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    return 0;
}

int LibraryTestHandler::SendWriteFloat(int, device::ObjectO* object, int flags)
{
    // A value that came from the device must not be written back to it, or each read would cause a
    // write.
    if (flags & FromDevice)
        return 0;
    return SendWrite(object->id, object->sid, static_cast<ObjectT<float>*>(object)->data);
}

int LibraryTestHandler::SendWrite(int, device::ObjectO* object, int flags)
{
    if (flags & FromDevice)
        return 0;
    return SendWrite(object->id, object->sid, static_cast<ObjectT<char>*>(object)->data);
}

int LibraryTestHandler::DeviceObjectCallback(int devid, device::ObjectO* object, int flags)
{
    const auto* ints = static_cast<ObjectT<int>*>(object);
    const int sid = object->sid;
    // Sub-ids with a tens digit and a last digit up to 5 are group values: 101/23 calls DoGroup
    // with 2 and channel 1. The DUID objects 1 to 5 have no tens digit and are passed over. This
    // runs before the FromDevice test, so values read from the device reach the group too.
    if (object->id >= 100 && object->id < 102 && sid % 10 <= 5 && sid / 10 != 0)
        DoGroup(devid, sid / 10, object->id - 100, 0);
    if (flags & FromDevice || object->id >= device::DeviceObject::kControlFirst)
        return 0;
    return SendWrite(object->id, object->sid, ints->data);
}

void LibraryTestHandler::OnReadI32(int id, int sid, const std::vector<int>& values)
{
    // Texts travel as words of four characters.
    if (id == device::DeviceObject::kNameId) {
        // The list holds texts as char objects, so the four words are turned back into characters
        // before they are entered.
        const std::string text = model::WordsToString(values, 16);
        DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), std::vector<char>(text.begin(), text.end()), 1);
        return;
    }
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), values, 1);
}

void LibraryTestHandler::OnReadFloat(int id, int sid, const std::vector<float>& values)
{
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), values, 1);
}

void LibraryTestHandler::OnReadBytes(int id, int sid, const std::vector<char>& chars)
{
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), chars, 1);
}

void LibraryTestHandler::OnError(int id, int sid, int code)
{
    // A refused request is an answer as well, so a wait on this object is answered before the code
    // is looked at.
    AnswerWait(id, sid);
    if (id == device::DeviceObject::kPresetId && (sid == 12 || sid == 13))
        SetLastError(code);
    // Answers may arrive on another thread, so the state change is handed to the GUI thread, where
    // Connected is waiting for it.
    if (id == 0 && sid == device::DeviceObject::kLoadEndSid)
        RunOnGuiThread([this] { ChangeDeviceStateCB(device::CDS_LOADDONE, 0); });
}

void LibraryTestHandler::OnAck(int id, int sid)
{
    // The counterpart of OnError for the same two preset commands: success clears the code that an
    // earlier failure left.
    if (id == device::DeviceObject::kPresetId && (sid == 12 || sid == 13))
        SetLastError(0);
}

} // namespace libfakes

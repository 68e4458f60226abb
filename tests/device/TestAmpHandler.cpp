/*
 * Builds the parameter list and copy table of a test amplifier, and the handler that works on
 * them. State requests drive the connection: a connect or reload requests the data and then the
 * load-end object, whose error answer posts CDS_LOADDONE to the GUI thread, which marks the device
 * connected. Answers are stored as device data, and changes made in the program go out through the
 * write callbacks, which skip values flagged FromDevice. Calls and state requests are logged under
 * callsLock so that tests can read them from another thread.
 */
#include "TestAmpHandler.h"

#include "device/EffectCodes.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/RetryBudget.h"
#include "model/DispatchFlags.h"

#include <algorithm>

namespace fakes {

using device::HandlerFlag::FromDevice;
using model::Obj;
using model::ObjectFlag::readable;
using model::ObjectFlag::writeable;
using model::ObjectT;

namespace {

// Bounds both logs: at the limit calls drops its oldest 2048 entries, while states is emptied
// completely.
constexpr size_t kMaxCalls = 4096;

void AddInts(model::ObjectList& list, int id, int sid, int count = 1, int channel = 0, uint32_t extra = 0)
{
    auto object = std::make_unique<ObjectT<int>>(uint16_t(id), uint16_t(sid));
    object->data.assign(size_t(count), 0);
    object->flags = readable | writeable | extra;
    object->SetChannel(channel);
    list.Add(std::move(object));
}

void AddChars(model::ObjectList& list, int id, int sid, int count)
{
    auto object = std::make_unique<ObjectT<char>>(uint16_t(id), uint16_t(sid));
    object->data.assign(size_t(count), '\0');
    object->flags = readable | writeable;
    list.Add(std::move(object));
}

void AddFloats(model::ObjectList& list, int id, int sid, int count)
{
    auto object = std::make_unique<ObjectT<float>>(uint16_t(id), uint16_t(sid));
    object->data.assign(size_t(count), 0.0f);
    object->flags = readable | writeable;
    list.Add(std::move(object));
}

} // namespace

model::ObjectList TestTypeList()
{
    model::ObjectList list;
    list.type = kTestType;
    list.name = "NV-TEST";
    for (int sid = 100; sid <= 103; ++sid)
        AddInts(list, 1, sid);
    for (int sid : {9, 10, 11, 12, 13})
        AddInts(list, 5, sid);
    for (int c = 0; c < 4; ++c) {
        AddInts(list, 5, 14 + c, 1, c, model::ObjectFlag::SPKLIB);
        AddInts(list, 5, 100 + c, 1, c);
        AddInts(list, 26, 10 + 10 * c);                 // output gain
        AddInts(list, 27, 10 + 10 * c);                 // output mute
        // Bands lie four sids apart: band 1, parameter 2 is sid 10 + 4 + 2 = 16, under id 80 plus
        // the channel.
        for (int band = 0; band < 2; ++band)
            for (int p = 0; p < 4; ++p)
                AddInts(list, 80 + c, 10 + 4 * band + p); // output equaliser
        AddFloats(list, 40 + c, 100, 4);                // FIR coefficients
        AddChars(list, 9, 200 + c, 16);                 // FIR name
    }
    for (int c = 0; c < 2; ++c)
        AddInts(list, 100 + c, 10);                     // input gain
    AddInts(list, 6, 8);                                // phantom power mask of the inputs
    AddInts(list, 18, 1);
    AddInts(list, 16, 1, 4);
    AddChars(list, 9, 7, 16);
    AddChars(list, 9, 8, 16);
    for (int n = 1; n <= 5; ++n)
        AddChars(list, 9, 9 + n, 16);
    AddChars(list, 34, 10, 4);
    // Control objects of the handler and the pages.
    for (int sid : {20, 21, 30, 40, 41, 43})
        AddInts(list, 60001, sid);
    AddChars(list, 60001, 15, 16);
    AddInts(list, 60000, 255);
    // Eight groups of three, ten sids apart: 10 to 12 for k = 0, up to 80 to 82 for k = 7.
    for (int k = 0; k < 8; ++k)
        for (int op = 0; op < 3; ++op)
            AddInts(list, 61002, 10 * k + 10 + op);
    for (int c = 0; c < 4; ++c) {
        AddInts(list, 61006, 10 + c);
        AddChars(list, 61006, 100 + c, 16);
        AddInts(list, 61006, 200 + c);
    }
    // Output levels and amplifier values.
    for (int c : {4, 5, 6, 7, 8, 9})
        for (int k : {0, 1, 2, 3, 9})
            AddInts(list, 61034, 10 * c + 10 + k);
    // Channels 0 to 3 fill sids 10 to 49 of id 61034; the loop above starts at 50 with c = 4, so
    // no sid is added twice.
    for (int c = 0; c < 4; ++c) {
        for (int k : {0, 1, 2, 3, 9})
            AddInts(list, 61034, 10 * c + 10 + k);
        for (int limiter : {28, 29}) {
            AddInts(list, limiter, 10 * c + 10);
            AddInts(list, limiter, 10 * c + 19);
        }
        // Channel 1 takes sids 30 to 39; the four channels together span 20 to 59, clear of sids
        // 1, 2 and 4 added to the same id below.
        for (int k = 0; k < 10; ++k)
            AddInts(list, 8, 10 * c + 20 + k);
    }
    for (int sid : {1, 2, 4})
        AddInts(list, 8, sid);
    for (int d = 0; d < 2; ++d)
        AddInts(list, 25, 10 * (d + 1));
    return list;
}

// The ids and sids must agree with TestTypeList, for example 26 for output gain, 27 for output
// mute and 100 for input gain. The equaliser entry names the four sids of band 0; the list puts
// band 1 four sids further on.
device::OBJECT2 TestObjectTable()
{
    using namespace device;
    OBJECT2 table;
    table.outputs = 4;
    table.inputs = 2;
    table.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0x0A00, 0);
    table.AddPerChannel(E_MUTE, 27, 10, S_OUT, 0x0A00, 0);
    table.AddPerChannelBand(E_IIR, 80, S_OUT, {10, 11, 12, 13}, 0x04000001, 2, 0);
    table.AddTable(E_FIR, S_OUT, {{40, 100, 0x01}, {9, 200, 0x0100}}, 1, 0);
    table.AddPerChannel(E_GAIN, 100, 10, S_IN, 0x01, 0);
    table.AddPerChannel(E_48V, 6, 8, S_IN, 0, 0);
    return table;
}

TestAmpHandler::TestAmpHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& app)
    : CDeviceHandler(info, hub, app)
{
    using namespace device;
    // These two counts repeat what GetPresetCount and GetSpeakerCount return in the header, so
    // each pair has to change together.
    nPresetCount = 3;
    nSpeakerCount = 2;
    SizeSpeakerChanges(GetOutputCount());
    cp2.SetObjectTable(TestObjectTable());
}

// Shutdown is called here, not left to the base destructor, because by then the overrides of this
// class and the log members they use would be gone.
TestAmpHandler::~TestAmpHandler() { Shutdown(); }

int TestAmpHandler::Connect(const std::string& host, int port) { return com.Connect(0, host, port); }

// Returns 0 in every case, so the recording overrides can pass its result on as their own.
// LoadPreset(2) is stored as "LoadPreset:2". Once old entries have been dropped, an index into the
// log no longer means the same call.
int TestAmpHandler::Record(const std::string& name, int argument)
{
    std::lock_guard lock(callsLock);
    // Long runs (fuzzing, benchmarks) keep only the recent calls.
    if (calls.size() >= kMaxCalls)
        calls.erase(calls.begin(), calls.begin() + kMaxCalls / 2);
    calls.push_back(name + ":" + std::to_string(argument));
    return 0;
}

std::vector<std::string> TestAmpHandler::Calls() const
{
    std::lock_guard lock(callsLock);
    return calls;
}

// Counts only what was logged since states was last emptied, so after more than 4096 requests the
// number starts again from a low value.
int TestAmpHandler::StateCalls(int request) const
{
    std::lock_guard lock(callsLock);
    return int(std::count(states.begin(), states.end(), request));
}

int TestAmpHandler::ChangeDeviceState(int request, int)
{
    using namespace device;
    // A request from another thread is counted but still carried out.
    if (!Gui().IsGuiThread())
        ++statesOffGui;
    {
        // The lock covers only the log entry. The steps below can reach overrides that call
        // Record, and a std::mutex must not be locked twice by one thread.
        std::lock_guard lock(callsLock);
        if (states.size() >= kMaxCalls)
            states.clear();
        states.push_back(request);
    }
    const Obj indicator(DeviceObject::kHandlerControl, 43);
    switch (request) {
    case CONNECTED:
    // Online is set at once, but Connected waits for CDS_LOADDONE. The load-end object is
    // requested last, because its answer is what marks the load as finished.
    case CDS_RELOAD: {
        const int result = CControl(CtlLoadAll);
        com.SendReadI32(5, 11, false);
        SetStatusFlag(StatusOnline, true);
        com.SendReadI32(0, DeviceObject::kLoadEndSid, false);
        // A successful connect restores the full number of retries for the next loss.
        nRetriesLeft = mainWindow.host.GetMaxRetries();
        return result;
    }
    case CDS_LOADDONE:
        SetStatusFlag(StatusConnected, true);
        NotifyI32(indicator, 1, FromDevice, false);
        UpdatePresetDropList(1);
        loadsDone++;
        return -1;
    // Unlike a first connect, this sets Connected right away and does not wait for the load to
    // end.
    case CDS_RECONNECTED:
        CControl(CtlLoadAll);
        com.SendReadI32(0, DeviceObject::kLoadEndSid, false);
        SetStatusFlag(StatusOnline, true);
        SetStatusFlag(StatusConnected, true);
        NotifyI32(indicator, 1, FromDevice, false);
        nRetriesLeft = mainWindow.host.GetMaxRetries();
        return 0;
    // The retries are left alone here, so PopulateLiveData can spend them on getting the link
    // back.
    case CDS_CONNECTIONLOST:
        SetStatusFlag(StatusConnected, false);
        SetStatusFlag(StatusOnline, false);
        NotifyI32(indicator, 0, FromDevice, false);
        return 0;
    case CDS_RECONNECT: {
        const int state = GetConState();
        // In any state but idle or lost the request is answered with 0 and changes nothing,
        // neither the flags nor the indicator.
        if (state != comm::ComIdle && state != comm::ComLost)
            return 0;
        SetStatusFlag(StatusConnected, false);
        SetStatusFlag(StatusOnline, false);
        NotifyI32(indicator, 0, FromDevice, false);
        CControl(CtlReconnect);
        return 0;
    }
    case CDS_DISCONNECT:
        // Zeroed before the disconnect, so that PopulateLiveData finds no retry to spend on a link
        // that was closed on purpose.
        nRetriesLeft = 0;
        CControl(CtlDisconnect);
        return 0;
    default:
        // Relies on the order of the request values: one from CONNECTED to CDS_PUSH without a case
        // of its own is accepted with 0, and any other gives -1.
        return request >= CONNECTED && request <= CDS_PUSH ? 0 : -1;
    }
}

int TestAmpHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    TickIdentify(1000);
    // TakeRetry comes last in the condition, so it is asked only when the link is down and no
    // reconnect is under way.
    if (!IsConnected() && !IsReconnecting() && device::TakeRetry(nRetriesLeft)) {
        ++nReconnectCount;
        QueueReconnect();
    }
    return 0;
}

int TestAmpHandler::SendWriteFloat(int, device::ObjectO* object, int flags)
{
    // A value that came from the device is not written back, which would echo each answer. The
    // cast below is unchecked and needs a float object.
    if (flags & FromDevice)
        return 0;
    return SendWrite(object->id, object->sid, static_cast<ObjectT<float>*>(object)->data);
}

// Writes text objects: the cast needs a char object, and the call below picks the base overload
// that takes id, sid and data.
int TestAmpHandler::SendWrite(int, device::ObjectO* object, int flags)
{
    if (flags & FromDevice)
        return 0;
    return SendWrite(object->id, object->sid, static_cast<ObjectT<char>*>(object)->data);
}

// Logging and the level and id 8 handling run for each change, including those from the device.
// Only then are device values and ids from kControlFirst upwards held back; the rest is written to
// the device. An empty object is logged as 0.
int TestAmpHandler::DeviceObjectCallback(int, device::ObjectO* object, int flags)
{
    const auto* ints = static_cast<ObjectT<int>*>(object);
    const int value = ints->data.empty() ? 0 : ints->data.front();
    Record("Object(" + std::to_string(object->id) + "," + std::to_string(object->sid) + ")", value);
    OnLevelObjectChange(object->id, object->sid, value, flags, false);
    OnObj8Change(object->id, object->sid, value, flags, GetOutputCount());
    if (flags & FromDevice || object->id >= device::DeviceObject::kControlFirst)
        return 0;
    return SendWrite(object->id, object->sid, ints->data);
}

int TestAmpHandler::SendWriteI32(int id, int sid, int value)
{
    return failWrites ? -1 : CDeviceHandler::SendWriteI32(id, sid, value);
}

int TestAmpHandler::RequestChannelData(int section, int channel)
{
    // The section becomes part of the name: section 2, channel 1 is logged as
    // "RequestChannelData2:1".
    return Record("RequestChannelData" + std::to_string(section), channel);
}

void TestAmpHandler::OnReadI32(int id, int sid, const std::vector<int>& values)
{
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), values, 1);
}

void TestAmpHandler::OnReadFloat(int id, int sid, const std::vector<float>& values)
{
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), values, 1);
}

void TestAmpHandler::OnReadBytes(int id, int sid, const std::vector<char>& chars)
{
    DeviceData_Change(Obj(uint16_t(id), uint16_t(sid)), chars, 1);
}

void TestAmpHandler::OnError(int id, int sid, int code)
{
    ++nErrorCount;
    AnswerWait(id, sid);
    SetLastError(code);
    // An error on the load-end object is the signal that a load is complete, yet it is counted and
    // stored like other errors. The state change is passed to the GUI thread instead of being made
    // on the thread that delivers the error.
    if (id == 0 && sid == device::DeviceObject::kLoadEndSid)
        RunOnGuiThread([this] { ChangeDeviceStateCB(device::CDS_LOADDONE, 0); });
}

void TestAmpHandler::OnAck(int id, int sid)
{
    ++nAckCount;
    // Only an acknowledged write to sid 12 or 13 of id 5 clears the last error; other
    // acknowledgements leave it standing.
    if (id == 5 && (sid == 12 || sid == 13))
        SetLastError(0);
}

} // namespace fakes

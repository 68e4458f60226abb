// The connection state machine of the model handlers: one implementation for the eleven models,
// with the steps where the families differ read from the family's traits.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/NetworkTreeView.h"
#include "device/DeviceConstants.h"
#include "device/HandlerHost.h"
#include "device/GuiExecutor.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/StringHelpers.h"

#include <algorithm>

namespace models {

using device::HandlerFlag::FromDevice;
using model::Obj;
namespace Dev = device::DeviceObject;

namespace {

const Obj kIndicator(Dev::kHandlerControl, 43);
const Obj kLinkedSignal(Dev::kHandlerControl, 60);
constexpr int kOutputSumId = 34;      // (34, 10 + c): what output c sums, four bytes
constexpr int kOwnChannelSum = 257;   // output c from its own channel

} // namespace

void ModelHandler::LogState(int v1Level, int v2Level, const char* v1Text, const char* v2Text)
{
    if (traits_.variant1)
        SV_LOG(base::LogLevel(v1Level), traits_.className, v1Text, GetDeviceKey());
    else
        SV_LOG(base::LogLevel(v2Level), traits_.className, v2Text, GetDeviceKey());
}

void ModelHandler::Indicator(int value) { NotifyI32(kIndicator, value, FromDevice, false); }

void ModelHandler::Live(device::LifeEvent event) { ShowLife(life_.Apply(event)); }

void ModelHandler::ShowLife(std::optional<device::LifeTransition> transition)
{
    using device::LifeState;
    // The tile shows the life (and the status word's connected and online bits follow it).
    RefreshTile();
    if (!transition)
        return;
    if ((transition->from == LifeState::Online) != (transition->to == LifeState::Online))
        Indicator(transition->to == LifeState::Online ? 1 : 0);
    if (device::DropsReadings(*transition))
        ShowLiveValuesAsLost();
    if (device::RenewsRetries(*transition))
        nRetriesLeft = mainWindow.host.GetMaxRetries();
}

void ModelHandler::EndLoadsWhenIn(bool readingsIn)
{
    // readingsIn: a batch was answered just now, which a batch sent since does not undo.
    if (!device::IsLoading(life_.State()) || !loadGate_.IsIdle() || (!readingsIn && liveBatch_.Waits(com)))
        return;
    ShowLife(life_.EndLoads(LifeLoadRefused()));
}

void ModelHandler::BeginLifeLoad(device::LifeEvent event)
{
    {
        std::lock_guard guard(lifeLoadLock_);
        lifeLoad_ = {};
    }
    Live(event);
}

bool ModelHandler::LifeLoadRefused() const
{
    comm::ComClass::LoadTicket load;
    {
        std::lock_guard guard(lifeLoadLock_);
        load = lifeLoad_;
    }
    return com.LoadOutcomeOf(load) == comm::ComClass::LoadOutcome::Refused;
}

void ModelHandler::PushAsLifeLoad(int flags)
{
    const comm::ComClass::LoadTicket push = com.ExpectWritesAnswered();
    {
        std::lock_guard guard(lifeLoadLock_);
        lifeLoad_ = push;
    }
    UploadData(flags);
    com.WritesEnd(push);
}

void ModelHandler::EndLoadsOnGui()
{
    RunOnGuiThread([this] { EndLoadsWhenIn(); });
}

void ModelHandler::Choices()
{
    UpdatePresetDropList(1);
    if (traits_.speakerChoices)
        UpdateSpeakerDropList(1);
}

void ModelHandler::PublishLinkedSignal(bool linkedKey)
{
    if (!IsSlave())
        return;
    if (linkedKey)
        NotifyI32OfDevice(nLinkedKey.load(), kLinkedSignal, 1, FromDevice, false);
    else
        NotifyI32(kLinkedSignal, 1, FromDevice, false);
}

int ModelHandler::ChangeDeviceState(int request, int argument)
{
    switch (request) {
    case device::CONNECTED:
        return OnConnected();
    case device::CDS_CONNECTIONLOST:
        return OnConnectionLost();
    case device::CDS_RECONNECTED:
        return OnReconnected();
    case device::CDS_LOADDONE:
        return OnLoaded();
    case device::CDS_RECONNECT:
        return OnReconnect();
    case device::CDS_RELOAD:
        return OnReload();
    case device::CDS_DISCONNECT:
        return OnDisconnect();
    case device::CDS_LOADPRESET:
        return OnLoadPreset(argument);
    case device::CDS_LOADOUTPRESET:
        return OnLoadOutputPreset(argument);
    case device::CDS_PARAMDIRTY:
        LogState(6, 7, "::ChangeDeviceState:CDS_PARAMDIRTY:", "::ChangeDeviceState:CDS_PARAMDIRTY:");
        Live(device::LifeEvent::Dirtied);
        return 0;
    case device::CDS_ONLINE:
        LogState(6, 7, "::ChangeDeviceState:CDS_ONLINE: devid=", "::ChangeDeviceState:CDS_ONLINE:");
        Live(device::LifeEvent::Synced);
        return 0;
    case device::CDS_PHYSICALDEVICE:
        LogState(6, 7, "::ChangeDeviceState:CDS_PHYSICALDEVICE: devid=", "::ChangeDeviceState:CDS_PHYSICALDEVICE:");
        return -1;
    case device::CDS_PUSH:
        return OnPush();
    default:
        return -1;
    }
}

int ModelHandler::OnConnected()
{
    const bool v1 = traits_.variant1;
    ForgetLiveBatch(); // a link handed over: no batch of the cycle waits on it
    SendPreamble();
    int result = 0;
    if (device::HasAnswered(life_.State())) {
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: ERR allready online:", GetDeviceKey());
    } else if (IsPlacedInRack()) {
        if (v1)
            SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CONNECTED:-> UploadData: devid=",
                   GetDeviceKey());
        // The link came over open from the scan, which the device answered; online once it has
        // taken the values.
        BeginLifeLoad(device::LifeEvent::Found);
        PushAsLifeLoad(0x100);
    } else {
        if (v1)
            SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CONNECTED:->LOADALL: devid=",
                   GetDeviceKey());
        BeginLifeLoad(device::LifeEvent::Found);
        result = LoadAll();
        if (v1)
            Read(5, 11);
    }
    SendLoadEnd(LoadGate::Marker::Connect);
    nRetriesLeft = mainWindow.host.GetMaxRetries();
    bReconnecting = false;
    PublishAddress();
    return result;
}

// A load of every value the device holds: nothing is derived from the values until the answer to
// the end marker sent after it (SendLoadEnd) has come back. The device sends the values before it
// answers anything sent after the command: while they come, whatever their objects, it is
// answering, however long the load takes. The link records what the device answered to it.
int ModelHandler::LoadAll()
{
    loadGate_.BeginLoad();
    const comm::ComClass::LoadTicket load = com.ExpectLoadAfterWrite(Dev::kControlId, Dev::kLoadAllSid, 0, Dev::kLoadEndSid);
    {
        std::lock_guard guard(lifeLoadLock_);
        lifeLoad_ = load;
    }
    return CControl(device::CtlLoadAll);
}

void ModelHandler::SendLoadEnd(LoadGate::Marker marker)
{
    loadGate_.MarkerSent(marker);
    // A marker that cannot go out finds the link down: nothing sent on it will be answered.
    if (com.SendReadI32(0, Dev::kLoadEndSid, false) < 0)
        loadGate_.Reset();
}

int ModelHandler::OnLoaded()
{
    // A beam array's values are all in: checked and steered before the device counts as loaded.
    const LoadGate::Answer answer = loadGate_.MarkerAnswered();
    if (answer.derive)
        EndArrayLoad();
    switch (answer.marker) {
    case LoadGate::Marker::Reconnect: // its steps ran when the device had told its serial
    case LoadGate::Marker::Push:
        EndLoadsOnGui();
        return -1;
    case LoadGate::Marker::Reload:
        // A Reload only reads the device's values again, and its choice lists show the names
        // read; the other steps of a loaded device (its output sums among them) are a connect's,
        // not written again over what another controller may have set.
        Choices();
        EndLoadsOnGui();
        return -1;
    case LoadGate::Marker::Connect:
        break;
    }
    if (traits_.loadedShowsPresetsOnly)
        UpdatePresetDropList(1);
    Read(5, 11);
    EndLoadsOnGui();
    if (traits_.loadedShowsPresetsOnly)
        return -1;
    WriteOutputSums();
    Choices();
    if (traits_.addressOnLoaded)
        PublishAddress();
    if (traits_.linkedSignal != LinkedSignal::None)
        PublishLinkedSignal(traits_.linkedSignal == LinkedSignal::OfLinkedKey);
    return -1;
}

// The beam models feed every output from its own channel: the output sums (34, 10 + c) are set,
// and written where the device holds another.
void ModelHandler::WriteOutputSums()
{
    const std::vector<uint8_t> own = model::Int32ToBytes(kOwnChannelSum);
    for (int c = 0; c < traits_.outputSumsOnLoaded; ++c) {
        const uint16_t sid = uint16_t(10 + c);
        std::vector<char> held;
        const bool holds = GetObjValueChars(GetDeviceKey(), kOutputSumId, sid, held) == 0
                           && std::equal(held.begin(), held.end(), own.begin(), own.end(),
                                         [](char a, uint8_t b) { return uint8_t(a) == b; });
        NotifyI32(Obj(kOutputSumId, sid), kOwnChannelSum, 0x300, false);
        if (!holds)
            SendWriteI32(kOutputSumId, sid, kOwnChannelSum);
    }
}

// The link is up again. The device first tells its serial number (1, 3): whether it is still the
// device this entry mirrors decides what follows (TakeIdentity), so that another device now at
// this address gets nothing of this one pushed into it. Until it has answered, it is not even
// connected in the lamp's sense.
int ModelHandler::OnReconnected()
{
    ForgetLiveBatch(); // a new link: no batch of the cycle waits on it
    Live(device::LifeEvent::LinkUp);
    AskIdentity();
    Write(10, 15, 1);
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED: devid=", GetDeviceKey());
    else if (const int serial = GetDeviceInfo().Serial; traits_.logsZeroSerial && serial == 0)
        SV_LOG(base::LogDebug, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED:SerienNummer", GetDeviceKey(),
               "Info.Serial", serial);
    bReconnecting = false;
    return 0;
}

// The answer to the serial read of a reconnect, on the link's worker: the first moves the life
// (a second, to the serial asked again, finds it moved), and what follows runs on the GUI thread.
void ModelHandler::TakeIdentity(int serial)
{
    const int known = GetDeviceInfo().Serial;
    const bool other = serial > 0 && known > 0 && serial != known;
    const auto transition = life_.Apply(other ? device::LifeEvent::OtherIdentity : device::LifeEvent::OwnIdentity);
    if (!transition)
        return;
    {
        std::lock_guard guard(lifeLoadLock_); // the link's load is still to be sent
        lifeLoad_ = {};
    }
    ShowLife(transition);
    RunOnGuiThread([this, other, serial] {
        if (!IsConnected())
            return;
        if (other) {
            OnOtherIdentity(serial);
            return;
        }
        // The entry's own device (or one without a serial) is back where another one answered.
        EndReplacement();
        // It may be back with other firmware (an update, a restart): what it runs is read again.
        Read(Dev::kIdentityId, Dev::kFirmwareVersionSid);
        Read(Dev::kNameId, Dev::kFirmwareNameSid);
        ContinueReconnect();
    });
}

void ModelHandler::OnOtherIdentity(int serial)
{
    const device::DeviceInfo info = GetDeviceInfo();
    replacedBySerial_ = serial;
    const std::string address = info.Con.GetAddress();
    SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED: another device answers at ",
           address, ": serial ", serial, " in place of ", info.Serial, "; nothing is loaded from it or written to it");
    ShowReplacingDevice(serial);
    if (pShell)
        pShell->ReportReplacedDevice(GetDeviceKey(), address, info.Serial, serial);
}

void ModelHandler::EndReplacement()
{
    if (replacedBySerial_.exchange(0) == 0)
        return;
    ShowReplacingDevice(0);
    if (pShell)
        pShell->ReportReplacementEnded(GetDeviceKey(), GetDeviceInfo().Con.GetAddress());
}

void ModelHandler::ContinueReconnect()
{
    if (IsPlacedInRack()) {
        LogState(7, 7, "::ChangeDeviceState:CDS_RECONNECTED:-> UploadData: devid=",
                 "::ChangeDeviceState:CDS_RECONNECTED:-> UploadData:");
        PushAsLifeLoad(0x100);
    } else {
        LogState(7, 7, "::ChangeDeviceState:CDS_RECONNECTED:->LOADALL: devid=",
                 "::ChangeDeviceState:CDS_RECONNECTED:->LOADALL:");
        LoadAll();
    }
    if (traits_.reconnectWrites) {
        Write(6, 1, 1);
        Write(18, 1, 0);
    }
    Choices();
    if (traits_.reconnectWrites)
        PublishAddress();
    if (traits_.linkedSignal == LinkedSignal::Own)
        PublishLinkedSignal(false);
    SendLoadEnd(LoadGate::Marker::Reconnect);
}

// The user chose, by "Reload" or "Repush", what the entry and the device that replaced its own
// have in common from now on: the entry takes the new device's serial.
void ModelHandler::AcceptReplacingDevice()
{
    const int serial = replacedBySerial_.load();
    if (serial == 0)
        return;
    SetConnectionAndSerial(GetDeviceInfo().Con, serial);
    EndReplacement();
}

int ModelHandler::OnConnectionLost()
{
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_CONNECTIONLOST: devid=", GetDeviceKey());
    // A device that had answered a load on the link went away: a new outage, with the whole retry
    // budget.
    const bool hadProven = device::HasProven(life_.State());
    loadGate_.Reset();
    ForgetLiveBatch();
    Live(device::LifeEvent::LinkDown);
    if (hadProven) {
        nRetriesLeft = mainWindow.host.GetMaxRetries();
        reconnectPacing_.Restart();
    }
    // The removal that waited for the link to drop ends on the GUI thread.
    if (IsRemovePending() && pShell)
        Gui().Post(0, [shell = pShell, devid = GetDeviceKey()] {
            shell->GUI_RemoveDevice(devid, 1);
        });
    if (traits_.linkedSignal == LinkedSignal::Own)
        PublishLinkedSignal(false);
    bReconnecting = false;
    return 0;
}

int ModelHandler::OnReconnect()
{
    const int state = GetConState();
    if (state == comm::ComIdle || state == comm::ComLost) {
        LogState(6, 7, "::ChangeDeviceState: CDS_RECONNECT: Try to recconect Dev=",
                 "::ChangeDeviceState: CDS_RECONNECT: Try to recconect Dev=");
        Live(device::LifeEvent::LinkDown);
        TryAsLost();
        CControl(device::CtlReconnect);
    } else {
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: ", GetDeviceKey(),
               " CDS_RECONNECT. ERROR not possible. State= ", state);
    }
    ForwardStateToSlaves(1);
    return 0;
}

// The device's values are read again, as a connect reads them: what they derive is written once
// the load has ended, only where the device holds another value. The readings the pages show stay
// meanwhile, shown as waiting behind the load.
int ModelHandler::OnReload()
{
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_RELOAD: devid=", GetDeviceKey());
    // A device that has not answered on its link yet may be another than the entry's: its serial
    // decides, and the load of its link follows that.
    if (!device::HasAnswered(life_.State()))
        return -1;
    // The entry takes the values of a device that replaced its own.
    AcceptReplacingDevice();
    if (traits_.choicesOnReload) {
        UpdatePresetDropList(1);
        UpdateSpeakerDropList(1);
    }
    BeginLifeLoad(device::LifeEvent::LoadStarted);
    const int result = LoadAll();
    SendLoadEnd(LoadGate::Marker::Reload);
    return result;
}

// The program's values go into the device, as a load: the device is online once it has taken
// them.
int ModelHandler::OnPush()
{
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_PUSH: devid=", GetDeviceKey());
    if (!device::HasAnswered(life_.State()))
        return 0;
    AcceptReplacingDevice();
    BeginLifeLoad(device::LifeEvent::LoadStarted);
    PushAsLifeLoad(0);
    SendLoadEnd(LoadGate::Marker::Push);
    return 0;
}

int ModelHandler::OnDisconnect()
{
    nRetriesLeft = 0;
    LogState(6, 7, "::ChangeDeviceState:CDS_DISCONNECT: devid=", "::ChangeDeviceState:CDS_DISCONNECT:");
    Live(device::LifeEvent::LinkDown);
    CControl(device::CtlDisconnect);
    ForwardStateToSlaves(0);
    return 0;
}

void ModelHandler::StayDisconnected()
{
    nRetriesLeft = 0;
    Live(device::LifeEvent::FlashStopped);
}

void ModelHandler::AwaitUnreached()
{
    AwaitReturn();
    if (life_.TellUnreached())
        RefreshTile();
}

// The user's Reconnect of a device without a link is tried as a lost device is: at once, then
// again at the reconnect pace while a whole retry budget lasts, so that a device still away is
// linked once it is back. A device told unreached says that the program tries again.
void ModelHandler::TryAsLost()
{
    nRetriesLeft = mainWindow.host.GetMaxRetries();
    reconnectPacing_.AttemptMade();
    if (life_.RenewTries())
        RefreshTile();
}

void ModelHandler::TellTriesEnded()
{
    if (life_.EndTries())
        RefreshTile();
}

int ModelHandler::OnLoadPreset(int preset)
{
    LogState(6, 7, "::ChangeDeviceState:CDS_LOADPRESET: devid=", "::ChangeDeviceState:CDS_LOADPRESET:");
    NotifyI32(Obj(5, 10), preset, FromDevice, false);
    SendWriteI32(5, 10, preset);
    return 0;
}

int ModelHandler::OnLoadOutputPreset(int preset)
{
    StartOutputPresetLoad(preset);
    return EndOutputPresetLoad(preset, Wait(OutputPresetWaitMs()));
}

// Variant 1 sends the load command before the wait confirms both; variant 2 waits until the
// device has taken the preset number and only then sends the command.
void ModelHandler::StartOutputPresetLoad(int preset)
{
    const bool v1 = traits_.variant1;
    LogState(6, 7, "::ChangeDeviceState:CDS_LOADOUTPRESET: devid=", "::ChangeDeviceState:CDS_LOADOUTPRESET:");
    NotifyI32(Obj(5, 9), preset, v1 ? 0 : FromDevice, false);
    SendWriteI32(5, 9, preset);
    if (v1)
        CControl(device::CtlLoadOutputPreset);
}

int ModelHandler::OutputPresetWaitMs() const { return traits_.variant1 ? 3000 : 1000; }

// A preset the device did not confirm in time leaves it not online, and its page says which
// preset of which device failed, until a Reload reads what the device holds, a Repush writes the
// program's values, or a new link loads it again.
int ModelHandler::EndOutputPresetLoad(int preset, int waitResult)
{
    const bool v1 = traits_.variant1;
    if (!v1 && waitResult >= 0)
        CControl(device::CtlLoadOutputPreset);
    if (waitResult >= 0)
        return 0;
    ShowLife(life_.FailPreset(preset));
    if (v1)
        SV_LOG(base::LogWarning, "CDS_LOADOUTPRESET: Error on loading");
    else
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: CDS_LOADOUTPRESET: Error on loading");
    return waitResult;
}

int ModelHandler::LoadOutputPresetForMerge(int preset)
{
    if (Gui().IsGuiThread())
        return ChangeDeviceState(device::CDS_LOADOUTPRESET, preset);
    const int started = CallOnGuiThread([this, preset] {
        StartOutputPresetLoad(preset);
        return 0;
    });
    if (started != 0)
        return started;
    const int waited = Wait(OutputPresetWaitMs());
    return CallOnGuiThread([this, preset, waited] { return EndOutputPresetLoad(preset, waited); });
}

} // namespace models

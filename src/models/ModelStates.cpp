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
#include "models/DescribedValues.h"
#include "model/StringHelpers.h"

#include <algorithm>

namespace models {

using device::HandlerFlag::FromDevice;
using model::Obj;
namespace Dev = device::DeviceObject;

namespace {

const Obj kIndicator(Dev::kHandlerControl, 43);
const Obj kAddress(Dev::kHandlerControl, 45);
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

// A load of the device's values begins: the device is connected while its link is up, and not
// online until the values are in. answered: the device had answered on this link before, so
// that losing it during the load is a new outage.
void ModelHandler::ShowLoading(bool answered)
{
    const bool connected = IsConnected();
    if (connected)
        SetStatusFlag(device::StatusConnected, true);
    SetStatusFlag(device::StatusOnline, false);
    answeredBeforeLoad_ = answered;
    onlineAwaited_ = connected;
    Indicator(0);
}

// A load ended (an end marker was answered, a merge's values went out): online once no load,
// push or end marker the device was asked for is still coming in, and the live values the cycle
// read meanwhile, which waited behind the load, have come: the readings the page then shows are
// the device's present ones, not those from before the load. Runs on the GUI thread, where the
// loss of the link is handled too: a device whose link went as its load ended stays lost.
void ModelHandler::ShowOnlineWhenLoaded(bool liveIn)
{
    if (!onlineAwaited_ || !loadGate_.IsIdle() || !IsConnected())
        return;
    // Noted before looking, so that the answer ending the batch meanwhile sees it.
    onlineAwaitsLive_ = true;
    if (!liveIn && liveBatch_.Waits(com))
        return;
    SetStatusFlag(device::StatusOnline, true);
    Indicator(1);
}

void ModelHandler::ShowOnlineOnGui(bool connected)
{
    RunOnGuiThread([this, connected] {
        if (connected && IsConnected())
            SetStatusFlag(device::StatusConnected, true);
        ShowOnlineWhenLoaded();
    });
}

void ModelHandler::PublishAddress()
{
    NotifyString(kAddress, GetConnection().GetAddress(), FromDevice | model::DispatchFlag::Fit, false);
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
        SetStatusFlag(device::StatusOnline, false);
        Indicator(0);
        return 0;
    case device::CDS_ONLINE:
        LogState(6, 7, "::ChangeDeviceState:CDS_ONLINE: devid=", "::ChangeDeviceState:CDS_ONLINE:");
        SetStatusFlag(device::StatusOnline, true);
        Indicator(1);
        return 0;
    case device::CDS_PHYSICALDEVICE:
        LogState(6, 7, "::ChangeDeviceState:CDS_PHYSICALDEVICE: devid=", "::ChangeDeviceState:CDS_PHYSICALDEVICE:");
        return -1;
    case device::CDS_PUSH:
        if (traits_.variant1)
            SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_PUSH: devid=", GetDeviceKey());
        AcceptReplacingDevice();
        SetStatusFlag(device::StatusOnline, true);
        UploadData();
        Indicator(1);
        return 0;
    default:
        return -1;
    }
}

int ModelHandler::OnConnected()
{
    const bool v1 = traits_.variant1;
    liveBatch_.Clear(); // a link handed over: no batch of the cycle waits on it
    SendPreamble();
    int result = 0;
    if (GetStatus() & device::StatusConnected) {
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: ERR allready online:", GetDeviceKey());
    } else if (IsPlacedInRack()) {
        if (v1)
            SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CONNECTED:-> UploadData: devid=",
                   GetDeviceKey());
        // The link came over open from the scan, which the device answered; online once it has
        // taken the values.
        ShowLoading(true);
        UploadData(0x100);
    } else {
        if (v1)
            SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CONNECTED:->LOADALL: devid=",
                   GetDeviceKey());
        ShowLoading(true);
        result = LoadAll();
        if (v1)
            Read(5, 11);
    }
    SendLoadEnd();
    nRetriesLeft = mainWindow.host.GetMaxRetries();
    bReconnecting = false;
    PublishAddress();
    return result;
}

// A load of every value the device holds: nothing is derived from the values until the answer to
// the end marker sent after it (SendLoadEnd) has come back. The device sends the values before it
// answers anything sent after the command: while the objects of its description come, it is
// answering, however long the load takes.
int ModelHandler::LoadAll()
{
    loadGate_.BeginLoad();
    if (const auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr)
        com.ExpectLoadAfterWrite(Dev::kControlId, Dev::kLoadAllSid, std::make_shared<const DescribedValues>(*list));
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
    // The device answered after a reconnect: only now is it online again.
    if (reconnectAnswerPending_.exchange(false)) {
        nRetriesLeft = mainWindow.host.GetMaxRetries();
        ShowOnlineOnGui(true);
        return -1;
    }
    // A Reload only reads the device's values again, and its choice lists show the names read;
    // the other steps of a loaded device (its output sums among them) are a connect's, not
    // written again over what another controller may have set.
    if (answer.marker == LoadGate::Marker::Reload) {
        Choices();
        ShowOnlineOnGui();
        return -1;
    }
    // The device has taken what it was sent before the marker.
    if (answer.marker == LoadGate::Marker::Confirm) {
        ShowOnlineOnGui();
        return -1;
    }
    if (traits_.loadedShowsPresetsOnly)
        UpdatePresetDropList(1);
    Read(5, 11);
    ShowOnlineOnGui(true);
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
// device this entry mirrors decides what follows (ContinueReconnect), so that another device now
// at this address gets nothing of this one pushed into it. It is online only once it has answered.
int ModelHandler::OnReconnected()
{
    liveBatch_.Clear(); // a new link: no batch of the cycle waits on it
    identityPending_ = true;
    identityWaitTicks_ = 0;
    Read(1, 3);
    Write(10, 15, 1);
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED: devid=", GetDeviceKey());
    else if (const int serial = GetDeviceInfo().Serial; traits_.logsZeroSerial && serial == 0)
        SV_LOG(base::LogDebug, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED:SerienNummer", GetDeviceKey(),
               "Info.Serial", serial);
    SetStatusFlag(device::StatusOnline, false);
    bReconnecting = false;
    return 0;
}

// The answer to the serial read of a reconnect (0: the device has no serial object; an entry
// without a known serial takes whatever device answers).
void ModelHandler::OnReconnectIdentity(int serial)
{
    if (!IsConnected())
        return;
    const device::DeviceInfo info = GetDeviceInfo();
    const int known = info.Serial;
    if (serial > 0 && known > 0 && serial != known) {
        replacedBySerial_ = serial;
        const std::string address = info.Con.GetAddress();
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState:CDS_RECONNECTED: another device answers at ",
               address, ": serial ", serial, " in place of ", known, "; nothing is loaded from it or written to it");
        ShowReplacingDevice(serial);
        if (pShell)
            pShell->ReportReplacedDevice(GetDeviceKey(), address, known, serial);
        return;
    }
    // The entry's own device (or one without a serial) is back where another one answered.
    EndReplacement();
    ContinueReconnect();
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
        UploadData(0x100);
    } else {
        LogState(7, 7, "::ChangeDeviceState:CDS_RECONNECTED:->LOADALL: devid=",
                 "::ChangeDeviceState:CDS_RECONNECTED:->LOADALL:");
        LoadAll();
    }
    if (traits_.reconnectWrites) {
        Write(6, 1, 1);
        Write(18, 1, 0);
    }
    SetStatusFlag(device::StatusConnected, true);
    Choices();
    if (traits_.reconnectWrites)
        PublishAddress();
    if (traits_.linkedSignal == LinkedSignal::Own)
        PublishLinkedSignal(false);
    reconnectAnswerPending_ = true;
    onlineAwaited_ = true;
    SendLoadEnd();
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
    // A device that had answered went away: a new outage, with the whole retry budget.
    const bool hadAnswered = (GetStatus() & device::StatusOnline) != 0 || answeredBeforeLoad_.load();
    identityPending_ = false;
    reconnectAnswerPending_ = false;
    onlineAwaited_ = false;
    readingsAwaited_ = false;
    loadGate_.Reset();
    liveBatch_.Clear();
    SetStatusFlag(device::StatusConnected, false);
    SetStatusFlag(device::StatusOnline, false);
    Indicator(0);
    if (hadAnswered) {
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
        onlineAwaited_ = false;
        SetStatusFlag(device::StatusConnected, false);
        SetStatusFlag(device::StatusOnline, false);
        Indicator(0);
        CControl(device::CtlReconnect);
    } else {
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: ", GetDeviceKey(),
               " CDS_RECONNECT. ERROR not possible. State= ", state);
    }
    ForwardStateToSlaves(1);
    return 0;
}

// The device's values are read again, as a connect reads them: what they derive is written once
// the load has ended, only where the device holds another value.
int ModelHandler::OnReload()
{
    if (traits_.variant1)
        SV_LOG(base::LogInfo, traits_.className, "::ChangeDeviceState:CDS_RELOAD: devid=", GetDeviceKey());
    if (replacedBySerial_.load() != 0) {
        // The entry takes the values of the device that replaced its own; online once answered.
        AcceptReplacingDevice();
        reconnectAnswerPending_ = true;
        onlineAwaited_ = IsConnected();
    } else {
        // What the page shows waits for the values read again: online once they are in.
        ShowLoading((GetStatus() & device::StatusOnline) != 0);
        if (traits_.choicesOnReload) {
            UpdatePresetDropList(1);
            UpdateSpeakerDropList(1);
        }
    }
    const int result = LoadAll();
    SendLoadEnd(LoadGate::Marker::Reload);
    return result;
}

int ModelHandler::OnDisconnect()
{
    nRetriesLeft = 0;
    onlineAwaited_ = false;
    LogState(6, 7, "::ChangeDeviceState:CDS_DISCONNECT: devid=", "::ChangeDeviceState:CDS_DISCONNECT:");
    SetStatusFlag(device::StatusConnected, false);
    SetStatusFlag(device::StatusOnline, false);
    Indicator(0);
    CControl(device::CtlDisconnect);
    ForwardStateToSlaves(0);
    return 0;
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
    return EndOutputPresetLoad(Wait(OutputPresetWaitMs()));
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

int ModelHandler::EndOutputPresetLoad(int waitResult)
{
    const bool v1 = traits_.variant1;
    if (!v1 && waitResult >= 0)
        CControl(device::CtlLoadOutputPreset);
    if (waitResult >= 0)
        return 0;
    SetStatusFlag(device::StatusOnline, false);
    if (v1)
        SV_LOG(base::LogWarning, "CDS_LOADOUTPRESET: Error on loading");
    else
        SV_LOG(base::LogWarning, traits_.className, "::ChangeDeviceState: CDS_LOADOUTPRESET: Error on loading");
    // The device did not confirm the preset in time: it is online again once it has answered
    // what it was sent meanwhile, or lost with its link. The page's lamp says the same.
    Indicator(0);
    if (IsConnected()) {
        onlineAwaited_ = true;
        SendLoadEnd(LoadGate::Marker::Confirm);
    }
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
    return CallOnGuiThread([this, waited] { return EndOutputPresetLoad(waited); });
}

} // namespace models

// Live-data polling of the model handlers: every tick announces the values stored off the GUI
// thread, sends the family's status reads when their batch is due, counts the identify display
// down and starts a reconnect of a lost device; and the resets of the clipboard's commands.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "models/OutputResetHelpers.h"

namespace models {

namespace Dev = device::DeviceObject;

namespace {
constexpr int kCountdownStepMs = 1000;
// A reconnected link whose device has not answered its serial or end marker within this many
// ticks starts its reconnect over: a device that hung for a moment may have lost the question.
constexpr int kAskAgainTicks = 30;
} // namespace

int ModelHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    const bool updating = pLiveSettings && pLiveSettings->IsLibraryUpdateRunning();
    const bool watched = !pLiveSettings || pLiveSettings->IsWatched(GetDeviceKey());
    // While another device answers in place of the entry's own, nothing of it is read in.
    const bool ownDevice = IsConnected() && replacedBySerial_.load() == 0;
    const LivePoller::Batch batch = livePoller_.Step(ownDevice, updating, watched);
    for (const model::Obj key : batch.reads)
        com.SendReadI32(key.id, key.sid, false);
    if (batch.countdown)
        CountDownIdentify();
    AskAgainIfUnanswered();
    if (livePoller_.CountReconnectCall())
        ReconnectIfLost();
    return 0;
}

void ModelHandler::AskAgainIfUnanswered()
{
    const bool identity = identityPending_.load();
    if (!IsConnected() || (!identity && !reconnectAnswerPending_.load())) {
        unansweredTicks_ = 0;
        return;
    }
    if (++unansweredTicks_ < kAskAgainTicks)
        return;
    unansweredTicks_ = 0;
    // The reconnect starts over from the serial read; its answer goes on from there.
    reconnectAnswerPending_ = false;
    identityPending_ = true;
    Read(1, 3);
}

// The identify display stays on for about two seconds after a broadcast notify; while none
// runs, each step shows it off again.
void ModelHandler::CountDownIdentify()
{
    int left = nNotifyTime.load();
    if (left > 0) {
        left -= kCountdownStepMs;
        nNotifyTime = left;
    }
    if (left > 0)
        return;
    nNotifyTime = 0;
    NotifyI32(model::Obj(Dev::kIdentify, Dev::kIdentifySid), 0, device::HandlerFlag::FromDevice, false);
}

// A lost device is reconnected on its own, at the pace of ReconnectPacing, while its retry
// budget lasts and the user lets it.
void ModelHandler::ReconnectIfLost()
{
    const bool automatic = !pLiveSettings || pLiveSettings->IsAutomaticReconnect();
    if (!automatic || IsConnected() || IsReconnecting())
        return;
    if (!reconnectPacing_.AttemptDue([this] { return TakeRetry(); }))
        return;
    SV_LOG(base::LogInfo, traits_.className, "::PopulateLiveData: Try to reconnect ", nRetriesLeft.load());
    ++nReconnectCount;
    QueueReconnect();
}

int ModelHandler::RequestChannelData(int kind, int channel)
{
    return ChannelResets(traits_.family, GetOutputCount()).Request(pDispatch, GetDeviceKey(), kind, channel);
}

} // namespace models

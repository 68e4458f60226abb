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
}

int ModelHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    const bool updating = pLiveSettings && pLiveSettings->IsLibraryUpdateRunning();
    const LivePoller::Batch batch = livePoller_.Step(IsConnected(), updating);
    for (const model::Obj key : batch.reads)
        com.SendReadI32(key.id, key.sid, false);
    if (batch.countdown)
        CountDownIdentify();
    if (livePoller_.CountReconnectCall())
        ReconnectIfLost();
    return 0;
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

// A lost device is reconnected on its own while its retry budget lasts and the user lets it.
void ModelHandler::ReconnectIfLost()
{
    const bool automatic = !pLiveSettings || pLiveSettings->IsAutomaticReconnect();
    if (nRetriesLeft == 0 || !automatic || IsConnected() || IsReconnecting())
        return;
    SV_LOG(base::LogInfo, traits_.className, "::PopulateLiveData: Try to reconnect ", nRetriesLeft);
    --nRetriesLeft;
    ++nReconnectCount;
    QueueReconnect();
}

int ModelHandler::RequestChannelData(int kind, int channel)
{
    return ChannelResets(traits_.family, GetOutputCount()).Request(pDispatch, GetDeviceKey(), kind, channel);
}

} // namespace models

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
// A reconnected link whose device has told nothing at all for this many ticks while its serial is
// awaited asks for the serial again: a device that hung for a moment may have lost the question.
constexpr int kQuietTicks = 30;
} // namespace

int ModelHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    const bool updating = pLiveSettings && pLiveSettings->IsLibraryUpdateRunning();
    const bool watched = !pLiveSettings || pLiveSettings->IsWatched(GetDeviceKey());
    // While another device answers in place of the entry's own, nothing of it is read in.
    const bool ownDevice = IsConnected() && replacedBySerial_.load() == 0;
    const bool lastBatchWaits = liveBatchAwaited_.load() != 0;
    const LivePoller::Batch batch = livePoller_.Step(ownDevice, updating, watched, lastBatchWaits);
    // Noted before the batch leaves, so that its answer always finds it.
    if (!batch.reads.empty())
        liveBatchAwaited_ = batch.reads.back().Key();
    for (const model::Obj key : batch.reads)
        com.SendReadI32(key.id, key.sid, false);
    if (batch.countdown)
        CountDownIdentify();
    AskAgainIfUnanswered();
    if (livePoller_.CountReconnectCall())
        ReconnectIfLost();
    return 0;
}

// Only the serial is asked again, and only while the link stays quiet: once the device has been
// asked for its load, a device that answers finishes it however slowly, and one that stops
// answering loses its link to the answer watch; a second load is never sent behind the first.
void ModelHandler::AskAgainIfUnanswered()
{
    const unsigned heard = AnswersHeard();
    const bool quiet = heard == answersSeen_;
    answersSeen_ = heard;
    if (!IsConnected() || !identityPending_.load() || !quiet) {
        quietTicks_ = 0;
        return;
    }
    if (++quietTicks_ < kQuietTicks)
        return;
    quietTicks_ = 0;
    Read(1, 3);
}

unsigned ModelHandler::AnswersHeard() const
{
    const comm::ComClass::Counters counters = com.GetCounters();
    // Compared for change only: a sum that wraps still changes.
    return unsigned(counters.intAnswers) + unsigned(counters.floatAnswers) + unsigned(counters.charAnswers)
           + unsigned(counters.acknowledges) + unsigned(counters.errors);
}

void ModelHandler::NoteLiveAnswer(int id, int sid)
{
    uint32_t awaited = model::Obj(uint16_t(id), uint16_t(sid)).Key();
    liveBatchAwaited_.compare_exchange_strong(awaited, 0);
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

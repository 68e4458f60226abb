// Live-data polling of the model handlers: every tick announces the values stored off the GUI
// thread, sends the family's status reads when their batch is due, tells the tile when the readings
// grow old, counts the identify display down and starts a reconnect of a lost device; and the
// resets of the clipboard's commands.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "device/HandlerHost.h"
#include "models/OutputResetHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace models {

namespace Dev = device::DeviceObject;

namespace {
constexpr int kCountdownStepMs = 1000;

std::int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int ModelHandler::PopulateLiveData()
{
    // The values that came before the pages are told of them are the ones they show.
    const ReadingsAgeing::Arrivals arrived = liveReadings_.Arrived();
    ReannounceChangedKeys();
    liveReadings_.Shown(arrived);
    const bool updating = pLiveSettings && pLiveSettings->IsLibraryUpdateRunning();
    const bool watched = !pLiveSettings || pLiveSettings->IsWatched(GetDeviceKey());
    // Nothing is read in of a device before it has told that it is the entry's own, nor while
    // another device answers in place of it.
    const bool ownDevice = IsConnected() && device::ReadsLiveValues(life_.State());
    // A batch the device dealt with while no answer of it told (an acknowledge passed it).
    if (liveBatch_.EndIfAnswered(com))
        LiveBatchAnswered();
    // Its answers' callbacks ran by now (but for one racing this tick, which counts neither way).
    liveReadings_.JudgeBatch();
    LivePoller::Batch batch = livePoller_.Step(ownDevice, updating, watched, ReadingsDue());
    LeaveOutOwed(batch.reads);
    // A batch left with nothing to read is not sent: nothing waits for it, and the link's
    // keep-alive goes out in its place. The cycle follows one batch at a time until the device has
    // dealt with it; the reads of later ticks meanwhile go out untracked, so that a device slower
    // than the cycle still has a batch that ends.
    if (!batch.reads.empty()) {
        const bool tracked = !liveBatch_.Open();
        if (tracked)
            liveReadings_.BatchSent(batch.reads);
        for (const model::Obj key : batch.reads)
            com.SendReadI32(key.id, key.sid, false);
        // Noted while the reads still wait for their frame to leave.
        if (tracked)
            liveBatch_.Begin(com.LastRequest());
    }
    if (batch.countdown)
        CountDownIdentify();
    AskAgainIfUnanswered();
    ShowReadingsAsTheyAge();
    if (livePoller_.CountReconnectCall())
        ReconnectIfLost();
    return 0;
}

// An object the device still owes a read of is not asked again: its answer is on its way, and a
// device slower than the cycle keeps one read of each object queued, however often it pushes.
void ModelHandler::LeaveOutOwed(std::vector<model::Obj>& reads) const
{
    std::erase_if(reads, [&](const model::Obj key) { return com.ReadOwed(key.id, key.sid); });
}

// The serial is asked again once the device has answered something sent after the question but
// not the question (a device that hung for a moment may have dropped it while its link stayed
// up): a device still working towards it is not asked faster than it answers, and one that stops
// answering loses its link to the answer watch.
void ModelHandler::AskAgainIfUnanswered()
{
    if (!IsConnected() || life_.State() != device::LifeState::Linked || !com.AnsweredAfter(identityQuestion_))
        return;
    AskIdentity();
}

void ModelHandler::AskIdentity()
{
    Read(Dev::kIdentityId, Dev::kSerialSid);
    // Noted after the read was queued: a later request of the link passed means this one passed.
    identityQuestion_ = com.LastRequest();
}

void ModelHandler::NoteLiveAnswer()
{
    if (liveBatch_.EndIfAnswered(com))
        LiveBatchAnswered();
}

void ModelHandler::NoteLiveValue(int id, int sid)
{
    const model::Obj key{uint16_t(id), uint16_t(sid)};
    if (liveReadings_.IsReading(key))
        liveReadings_.ValueCame(key, SteadyMs());
    NoteLiveAnswer();
}

void ModelHandler::NoteLiveError(int id, int sid)
{
    liveReadings_.ErrorCame(model::Obj(uint16_t(id), uint16_t(sid)));
    NoteLiveAnswer();
}

void ModelHandler::LiveBatchAnswered()
{
    liveReadings_.BatchDealtWith(SteadyMs());
    // A load's end waits for the readings asked behind it.
    if (device::IsLoading(life_.State()))
        RunOnGuiThread([this] { EndLoadsWhenIn(true); });
}

void ModelHandler::ForgetLiveBatch()
{
    liveBatch_.Clear();
    liveReadings_.ForgetBatch();
}

// Each reading ages from its own last value, whatever is on its way: a device slower than it is
// asked shows its readings as old once the oldest is older than the link's bound. The pages see
// the age the cycle's last tick found, never one of their own: a page turned to between two ticks
// (or after the window was held up) then says what the tile was told, and the next tick that
// finds it changed tells the tile again.
device::ReadingsAge ModelHandler::CheckReadings()
{
    device::ReadingsAge readings;
    readings.boundMs = com.AnswerLimitMs();
    if (const std::int64_t told = readingsAgeTold_.load(); told != kNoReadingsTold)
        readings.ageMs = told;
    return readings;
}

// A device nobody watches has its readings read again once they are half the link's bound old, so
// that a page turned to it shows readings within the bound.
bool ModelHandler::ReadingsDue() const
{
    const std::optional<std::int64_t> age = liveReadings_.AgeMs(SteadyMs());
    return !age || *age >= com.AnswerLimitMs() / 2;
}

// The pages derive the note from the readings' age whenever the tile is refreshed: readings that
// grow old, or are shown new again, refresh it themselves.
void ModelHandler::ShowReadingsAsTheyAge()
{
    const std::int64_t now = SteadyMs();
    const std::int64_t bound = com.AnswerLimitMs();
    const std::optional<std::int64_t> age = liveReadings_.AgeMs(now);
    readingsAgeTold_.store(age.value_or(kNoReadingsTold));
    const bool old = !age || *age > bound;
    if (old != readingsToldOld_)
        RefreshTile();
    readingsToldOld_ = old;
    if (life_.State() != device::LifeState::Online)
        liveReadings_.ForgetErrors(); // only an online device's errors count against it
    else if (liveReadings_.OnlyErrorsFor(bound, now))
        RefuseForErrors();
}

// Shown as a device that answers its load with errors, kept until the user loads it again or a
// new link comes.
void ModelHandler::RefuseForErrors()
{
    SV_LOG(base::LogNote, traits_.className, "::PopulateLiveData: live reads answered only with errors, devid=",
           GetDeviceKey());
    Live(device::LifeEvent::OnlyErrors);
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
    if (IsConnected() || IsReconnecting())
        return;
    if (!automatic || !reconnectPacing_.AttemptDue(nRetriesLeft)) {
        // No attempt comes any more: a device told unreached says so.
        if (!automatic || nRetriesLeft.load() <= 0)
            TellTriesEnded();
        return;
    }
    SV_LOG(base::LogInfo, traits_.className, "::PopulateLiveData: Try to reconnect ", nRetriesLeft.load());
    ++nReconnectCount;
    QueueReconnect();
}

// A device let go for an update (it restarts after one) gets the budget of a device that answered
// and was lost, so that the cycle takes it up again once it is back (its version is read then),
// unless the user turned automatic reconnects off.
void ModelHandler::AwaitReturn()
{
    if (IsConnected())
        return;
    nRetriesLeft = mainWindow.host.GetMaxRetries();
    reconnectPacing_.Restart();
}

int ModelHandler::RequestChannelData(int kind, int channel)
{
    return ChannelResets(traits_.family, GetOutputCount()).Request(pDispatch, GetDeviceKey(), kind, channel);
}

} // namespace models

// Device states and connection of the device handler.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/WeakPtr.h"
#include "device/GuiExecutor.h"
#include "device/NetworkTreeView.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace device {

int CDeviceHandler::ChangeDeviceStateCB(int request, int argument)
{
    return ChangeDeviceState(request, argument);
}

void CDeviceHandler::RequestDeviceState(int request, int argument)
{
    RunOnGuiThread([this, request, argument] { ChangeDeviceState(request, argument); });
}

void CDeviceHandler::SetStatusFlag(uint32_t flag, bool on)
{
    if (flag == StatusConnected || flag == StatusOnline) {
        if (on)
            nStatus |= flag;
        else
            nStatus &= ~flag;
    }
    RefreshTile();
}

uint32_t CDeviceHandler::GetStatus() const
{
    uint32_t status = nStatus.load() & ~uint32_t(StatusConnected | StatusOnline);
    if (HasLink())
        status |= StatusConnected;
    if (GetLife().state == LifeState::Online)
        status |= StatusOnline;
    return status;
}

LifeSnapshot CDeviceHandler::GetLife() const
{
    const uint32_t status = nStatus.load();
    if (!(status & StatusConnected))
        return {LifeState::Offline};
    return {(status & StatusOnline) ? LifeState::Online : LifeState::Reloading};
}

void CDeviceHandler::RefreshTile()
{
    // One refresh shows every flag changed meanwhile.
    constexpr uint64_t kTileRefreshSlot = uint64_t(0xFF) << 56;
    RunOnGuiThreadCoalesced(kTileRefreshSlot, [this] {
        if (pDeviceCtrl)
            pDeviceCtrl->Refresh();
    });
}

int CDeviceHandler::SetUpdateMute(bool on)
{
    bUpdateMute = on;
    SetMute(on);
    return SendWriteI32(DeviceObject::kMuteId, 1, on ? 1 : 0);
}

namespace {
int NegativeOrZero(int result) { return result < 0 ? result : 0; }
} // namespace

int CDeviceHandler::CControl(int command)
{
    std::lock_guard lock(csControl);
    switch (command) {
    case CtlLoadAll:
        // A failed request is reported, unlike a queued one.
        return NegativeOrZero(SendWriteI32(DeviceObject::kControlId, DeviceObject::kLoadAllSid, 1));
    case CtlDisconnect:
        return NegativeOrZero(com.Disconnect(false));
    case CtlReconnect:
        return NegativeOrZero(com.Reconnect());
    case CtlCommand101:
    case CtlCommand102:
    case CtlLoadOutputPreset:
        return NegativeOrZero(
            SendWriteI32(DeviceObject::kControlId, DeviceObject::kLoadAllSid + command - CtlCommand101 + 1, 1));
    default:
        SV_LOG(base::LogDebug, "CDeviceHandler::CControl: NOT SUPPORTED COMMAND devid=", GetDeviceKey(),
               " message=", command);
        return -1;
    }
}

int CDeviceHandler::CallOnGuiThread(std::function<int()> call)
{
    if (Gui().IsGuiThread())
        return call();
    struct Pending {
        std::mutex lock;
        std::condition_variable ran;
        bool done = false;
        int result = 0;
    };
    auto pending = std::make_shared<Pending>();
    RunOnGuiThread([pending, call = std::move(call)] {
        const int result = call();
        {
            std::lock_guard guard(pending->lock);
            pending->result = result;
            pending->done = true;
        }
        pending->ran.notify_all();
    });
    // Shutdown (the handler's or the GUI thread's) runs on the GUI thread and waits for this job:
    // the wait looks at both flags often.
    std::unique_lock guard(pending->lock);
    while (!pending->ran.wait_for(guard, std::chrono::milliseconds(kWaitPollMs), [&] { return pending->done; }))
        if (bShuttingDown.load() || Gui().IsShuttingDown())
            return kGuiCallDropped;
    return pending->result;
}

int CDeviceHandler::ChangeDeviceStateOnGui(int request, int argument)
{
    return CallOnGuiThread([this, request, argument] { return ChangeDeviceState(request, argument); });
}

int CDeviceHandler::CControlOnGui(int command)
{
    return CallOnGuiThread([this, command] { return CControl(command); });
}

int CDeviceHandler::SetUpdateMuteOnGui(bool on)
{
    return CallOnGuiThread([this, on] { return SetUpdateMute(on); });
}

bool CDeviceHandler::IsTransferCanceled() const
{
    return bShuttingDown.load() || (pFiles && pFiles->IsProgressCanceled());
}

static std::string ConnectionText(const comm::ComClass& com)
{
    return com.GetHost() + ":" + std::to_string(com.GetPort());
}

void CDeviceHandler::OnConChange(comm::ComClass::_CON_CHANGE mode)
{
    int request = 0;
    if (mode == comm::ComClass::CON_CONNECTED) {
        SV_LOG(base::LogDebug, "CDeviceHandler::OnConChange: Connect", ConnectionText(com));
        nStatus |= StatusConnected;
        // Probes sent on the old link are never answered.
        nWaitAnswers = nWaitProbes.load();
        if (bReconnecting.exchange(false))
            SV_LOG(base::LogInfo, "CDeviceHandler::ReconnectThread: Reconnected: ", GetConnection().Text);
        request = CDS_RECONNECTED;
    } else if (mode == comm::ComClass::CON_DISCONNECTED) {
        SV_LOG(base::LogDebug, "CDeviceHandler::OnConChange: DisConnect ", ConnectionText(com));
        nStatus &= ~uint32_t(StatusConnected);
        if (bReconnecting.exchange(false))
            SV_LOG(base::LogInfo, "CDeviceHandler::ReconnectThread: ERROR reconnect failed ", GetConnection().Text);
        request = CDS_CONNECTIONLOST;
    } else {
        SV_LOG(base::LogDebug, "CDeviceHandler::OnConChange: unknown mode=", int(mode));
        return;
    }
    RunOnGuiThread([this, request] { ChangeDeviceStateCB(request, 0); });
}

void CDeviceHandler::ReconnectThread()
{
    bReconnecting = true;
    SV_LOG(base::LogInfo, "CDeviceHandler::ReconnectThread: Try to reconnect: ", GetConnection().Text);
    // The link's connection calls belong to its owner, the GUI thread: the job thread only asks.
    // The flag is cleared when the link reports the outcome (OnConChange) or the call fails.
    RunOnGuiThread([this] {
        // A Disconnect or a failed flash that came while this waited empties the budget: no link.
        if (nRetriesLeft.load() <= 0) {
            bReconnecting = false;
            SV_LOG(base::LogInfo, "CDeviceHandler::ReconnectThread: no retry left ", GetConnection().Text);
            return;
        }
        // 0 means the attempt started; "Reconnected" is logged when the link reports it is up.
        const int result = CControl(CtlReconnect);
        if (result == 0)
            return;
        bReconnecting = false;
        SV_LOG(base::LogInfo, "CDeviceHandler::ReconnectThread: ERROR reconnect failed result=", result, " ",
               GetConnection().Text);
    });
}

void CDeviceHandler::StayDisconnected() { nRetriesLeft = 0; }

bool CDeviceHandler::QueueReconnect()
{
    if (bReconnecting.exchange(true) || !jobs)
        return false;
    jobs->Do([this] { ReconnectThread(); });
    return true;
}

int CDeviceHandler::Wait(int ms)
{
    if (!IsConnected()) {
        nWaitAnswer = -3;
        SV_LOG(base::LogNote, "CDeviceHandler::Wait: [", GetDeviceKey(), "] NotConnected");
        return -3;
    }
    nWaitAnswer = 0;
    ++nWaitProbes;
    if (com.SendReadI32(0, DeviceObject::kWaitMarkerSid, false) != 0)
        --nWaitProbes;
    // The time-out is kept by the clock: on a busy machine a poll step sleeps longer than asked,
    // and counted steps would stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
        const int answer = nWaitAnswer.load();
        if (answer != 0)
            return answer;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(kWaitPollMs), deadline - now));
    }
    // An answer that came with the time-out still counts.
    int answer = 0;
    if (!nWaitAnswer.compare_exchange_strong(answer, -2))
        return answer;
    SV_LOG(base::LogNote, "CDeviceHandler::Wait: [", GetDeviceKey(), "] Timeout");
    return -2;
}

void CDeviceHandler::WaitOnJobs(int ms, std::function<void(int)> done)
{
    if (!jobs)
        return;
    jobs->Do([this, ms, done = std::move(done)] {
        const int result = Wait(ms);
        if (done)
            done(result);
    });
}

bool CDeviceHandler::AnswerWait(int id, int sid)
{
    if (id != 0 || sid != DeviceObject::kWaitMarkerSid)
        return false;
    const int probes = nWaitProbes.load();
    const int answered = ++nWaitAnswers;
    if (answered > probes)
        nWaitAnswers = probes; // an answer to no probe of ours
    if (answered < probes)
        return false;
    int waiting = 0;
    return nWaitAnswer.compare_exchange_strong(waiting, 1);
}

} // namespace device

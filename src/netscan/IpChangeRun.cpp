#include "netscan/IpChangeRun.h"

#include "base/Log.h"
#include "netscan/DeviceTable.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"

#include <algorithm>

namespace netscan {

namespace {

constexpr int kWaitMs = kChangeIpWaitSteps * kChangeIpStepMs;

std::array<int, 4> Octets(std::uint32_t address)
{
    return {static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
            static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)};
}

} // namespace

IpChangeRun::IpChangeRun(const DeviceTable& devices, IpChangeSender& sender, Sleeper& sleeper)
    : devices_(devices), sender_(sender), sleeper_(sleeper)
{
}

IpChangeRun::~IpChangeRun() { Stop(); }

bool IpChangeRun::Start(std::vector<IpChangeOrder> orders, int pauseAfterMs, IpChangeFeeds feeds)
{
    if (running_.exchange(true))
        return false;
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
    thread_ = std::jthread([this, orders = std::move(orders), pauseAfterMs, feeds = std::move(feeds)] {
        std::vector<IpChangeResult> results = Run(orders, pauseAfterMs, feeds.progress);
        running_ = false;
        if (feeds.done)
            feeds.done(std::move(results));
    });
    return true;
}

void IpChangeRun::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<IpChangeResult> IpChangeRun::Run(const std::vector<IpChangeOrder>& orders, int pauseAfterMs,
                                             const std::function<void(int, int)>& progress)
{
    {
        std::lock_guard guard(lock_);
        expected_.clear();
    }
    std::vector<bool> sent(orders.size(), false);
    int total = 0;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        sent[i] = SendOne(orders[i]);
        total += sent[i] ? 1 : 0;
    }
    if (total > 0) {
        WaitForReplies(total, progress);
        for (int paused = 0; paused < pauseAfterMs && !stop_; paused += kChangeIpPollMs)
            sleeper_.SleepMs(std::min(kChangeIpPollMs, pauseAfterMs - paused));
    }
    std::vector<IpChangeResult> results = Results(orders, sent);
    std::lock_guard guard(lock_);
    expected_.clear();
    return results;
}

bool IpChangeRun::SendOne(const IpChangeOrder& order)
{
    const auto address = platform::ParseIpv4(order.address);
    const std::optional<DeviceRow> row = devices_.RowByMac(order.mac);
    if (!address || !row) {
        if (address)
            SV_LOG(base::LogWarning, "IpChangeRun::SendOne: device left the table: ", order.mac);
        return false;
    }
    {
        // Expected before it is sent: a quick answer is not missed.
        std::lock_guard guard(lock_);
        expected_[order.mac] = Expected{order.address, false};
    }
    if (sender_.SendChangeIp(Octets(*address), order.mac, row->port))
        return true;
    SV_LOG(base::LogWarning, "IpChangeRun::SendOne: not sent to ", order.mac, " port ", row->port);
    std::lock_guard guard(lock_);
    expected_.erase(order.mac);
    return false;
}

int IpChangeRun::WaitForReplies(int total, const std::function<void(int, int)>& progress)
{
    int confirmed = 0;
    for (int waited = 0; waited < kWaitMs && confirmed < total && !stop_;) {
        sleeper_.SleepMs(kChangeIpPollMs);
        waited += kChangeIpPollMs;
        const int now = Confirmed();
        if (now != confirmed && progress)
            progress(now, total);
        confirmed = now;
        // Devices answer the program's discovery every few seconds; a request of our own makes
        // them answer within the wait.
        if (confirmed < total && waited % kChangeIpStepMs == 0 && waited < kWaitMs)
            sender_.AskForReplies();
    }
    return confirmed;
}

int IpChangeRun::Confirmed() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(expected_.begin(), expected_.end(),
                                          [](const auto& entry) { return entry.second.confirmed; }));
}

void IpChangeRun::OnReply(const std::string& mac, const std::string& ip)
{
    std::lock_guard guard(lock_);
    const auto found = expected_.find(mac);
    if (found != expected_.end() && found->second.address == ip)
        found->second.confirmed = true;
}

std::vector<IpChangeResult> IpChangeRun::Results(const std::vector<IpChangeOrder>& orders,
                                                 const std::vector<bool>& sent) const
{
    std::lock_guard guard(lock_);
    std::vector<IpChangeResult> results;
    results.reserve(orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        IpChangeResult result{orders[i].mac, orders[i].address, IpChangeOutcome::NoAddress};
        if (sent[i]) {
            const auto found = expected_.find(orders[i].mac);
            const bool confirmed = found != expected_.end() && found->second.confirmed;
            result.outcome = confirmed ? IpChangeOutcome::Confirmed : IpChangeOutcome::NotConfirmed;
        } else if (!orders[i].address.empty()) {
            result.outcome = IpChangeOutcome::NotSent;
        }
        results.push_back(std::move(result));
    }
    return results;
}

void ApplyChangeResults(DeviceTable& devices, const std::vector<IpChangeResult>& results)
{
    for (const IpChangeResult& result : results) {
        switch (result.outcome) {
        case IpChangeOutcome::Confirmed: devices.SetChangeStatus(result.mac, kIpChanged, result.address); break;
        case IpChangeOutcome::NotConfirmed: devices.SetChangeStatus(result.mac, kIpNotConfirmed); break;
        case IpChangeOutcome::NotSent:
        case IpChangeOutcome::NoAddress: devices.SetChangeStatus(result.mac, kIpNotChanged); break;
        }
    }
}

int CountOutcome(const std::vector<IpChangeResult>& results, IpChangeOutcome outcome)
{
    return static_cast<int>(std::count_if(results.begin(), results.end(),
                                          [&](const IpChangeResult& result) { return result.outcome == outcome; }));
}

} // namespace netscan

/*
 * Sends address changes on a worker thread, waits for the devices to answer from their new
 * addresses and returns one outcome per order. SendOne records an order in expected_, OnReply
 * marks it confirmed, and the worker polls the number of confirmed entries. When the wait ends,
 * the unconfirmed orders move to late_, where a later reply still yields a ConfirmedLate result.
 * Both maps are guarded by lock_, because replies may arrive on another thread than the worker's.
 */
#include "netscan/IpChangeRun.h"

#include "base/Log.h"
#include "netscan/DeviceTable.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"

#include <algorithm>

namespace netscan {

namespace {

std::array<int, 4> Octets(std::uint32_t address)
{
    // Highest byte first: 0xC0A8010A becomes 192, 168, 1, 10.
    return {static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
            static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF)};
}

} // namespace

IpChangeRun::IpChangeRun(const DeviceTable& devices, IpChangeSender& sender, Sleeper& sleeper, int waitMs)
    : devices_(devices), sender_(sender), sleeper_(sleeper), waitMs_(waitMs)
{
}

IpChangeRun::~IpChangeRun() { Stop(); }

bool IpChangeRun::Start(std::vector<IpChangeOrder> orders, int pauseAfterMs, IpChangeFeeds feeds)
{
    // Testing and claiming in one atomic step lets only one of two simultaneous callers start a
    // run.
    if (running_.exchange(true))
        return false;
    // The previous thread clears running_ before it calls done, so it may still be inside that
    // callback; the join waits for it. Start must therefore not be called from done itself, as a
    // thread cannot join itself.
    if (thread_.joinable())
        thread_.join();
    stop_ = false;
    thread_ = std::jthread([this, orders = std::move(orders), pauseAfterMs, feeds = std::move(feeds)] {
        std::vector<IpChangeResult> results = Run(orders, pauseAfterMs, feeds);
        // Cleared before done is called, so whoever handles the results can already see the run as
        // ended.
        running_ = false;
        if (feeds.done)
            feeds.done(std::move(results));
    });
    return true;
}

void IpChangeRun::Stop()
{
    // Cuts the wait and the pause short, but orders not yet sent still go out. The results are
    // still built and handed to done before the join returns, so what the feeds use must outlive
    // this call.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<IpChangeResult> IpChangeRun::Run(const std::vector<IpChangeOrder>& orders, int pauseAfterMs,
                                             const IpChangeFeeds& feeds)
{
    {
        std::lock_guard guard(lock_);
        expected_.clear();
        // A new change of a device replaces what an earlier one still waited for.
        for (const IpChangeOrder& order : orders)
            late_.erase(order.mac);
    }
    std::vector<bool> sent(orders.size(), false);
    int total = 0;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        sent[i] = SendOne(orders[i]);
        total += sent[i] ? 1 : 0;
    }
    // When nothing was sent there is no answer to wait for, and the pause is skipped as well.
    if (total > 0) {
        WaitForReplies(total, feeds);
        // The last step is shortened to fit: with a poll of 100 ms, a pause of 250 sleeps 100, 100
        // and 50. Replies that arrive meanwhile still count, since the results are read
        // afterwards.
        for (int paused = 0; paused < pauseAfterMs && !IsCutShort(feeds); paused += kChangeIpPollMs)
            sleeper_.SleepMs(std::min(kChangeIpPollMs, pauseAfterMs - paused));
    }
    // One look at the answers: a device is either confirmed now or awaited later.
    std::lock_guard guard(lock_);
    // Both helpers rely on the caller holding lock_. Results must come first, because
    // AwaitLateAnswers clears the expected_ entries it reads.
    std::vector<IpChangeResult> results = Results(orders, sent);
    AwaitLateAnswers(results);
    return results;
}

bool IpChangeRun::SendOne(const IpChangeOrder& order)
{
    const auto address = platform::ParseIpv4(order.address);
    const std::optional<DeviceRow> row = devices_.RowByMac(order.mac);
    // An order whose address does not parse, such as the empty one of a device the plan had no
    // room for, fails without a log line; only a missing device is logged.
    if (!address || !row) {
        if (address)
            SV_LOG(base::LogWarning, "IpChangeRun::SendOne: device left the table: ", order.mac);
        return false;
    }
    {
        // Expected before it is sent: a quick answer is not missed.
        std::lock_guard guard(lock_);
        // Keeps the address the row holds now as the one the device changes from, for the result
        // to report later.
        expected_[order.mac] = Expected{order.address, row->ip, false};
    }
    // Called without holding lock_, so OnReply is not blocked during the send.
    if (sender_.SendChangeIp(Octets(*address), order.mac, row->port))
        return true;
    SV_LOG(base::LogWarning, "IpChangeRun::SendOne: not sent to ", order.mac, " port ", row->port);
    std::lock_guard guard(lock_);
    // A failed send is not part of the total, so its entry must go, or a reply could push the
    // confirmed count above the number sent.
    expected_.erase(order.mac);
    return false;
}

int IpChangeRun::WaitForReplies(int total, const IpChangeFeeds& feeds)
{
    int confirmed = 0;
    for (int waited = 0; waited < waitMs_ && confirmed < total && !IsCutShort(feeds);) {
        sleeper_.SleepMs(std::min(kChangeIpPollMs, waitMs_ - waited));
        // Adds a full step even when the last sleep was shorter, so the value stays a multiple of
        // the poll interval and the modulo test below can hit. With a poll of 200 and an ask
        // interval of 1000, a request would follow every fifth step.
        waited += kChangeIpPollMs;
        const int now = Confirmed();
        // Progress is reported only when the count has changed, not at each poll.
        if (now != confirmed && feeds.progress)
            feeds.progress(now, total);
        confirmed = now;
        // Devices answer the program's discovery every few seconds; a request of our own makes
        // them answer as soon as they can.
        if (confirmed < total && waited % kChangeIpAskMs == 0 && waited < waitMs_)
            sender_.AskForReplies();
    }
    if (confirmed < total)
        SV_LOG(base::LogInfo, "IpChangeRun: ", total - confirmed, " of ", total,
               " devices did not answer from their new address in time");
    return confirmed;
}

bool IpChangeRun::IsCutShort(const IpChangeFeeds& feeds) const
{
    return stop_ || (feeds.cancelled && feeds.cancelled());
}

int IpChangeRun::Confirmed() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(expected_.begin(), expected_.end(),
                                          [](const auto& entry) { return entry.second.confirmed; }));
}

std::optional<IpChangeResult> IpChangeRun::OnReply(const std::string& mac, const std::string& ip)
{
    std::lock_guard guard(lock_);
    const auto found = expected_.find(mac);
    // The MAC alone is not enough: a device still answering from its old address stays
    // unconfirmed.
    if (found != expected_.end() && found->second.address == ip)
        found->second.confirmed = true;
    const auto late = late_.find(mac);
    if (late == late_.end() || late->second.address != ip)
        return std::nullopt;
    const std::string from = late->second.from;
    // Removed on the first match, so a change is reported late only once; the old address is
    // copied beforehand because erasing destroys the entry.
    late_.erase(late);
    SV_LOG(base::LogInfo, "IpChangeRun: ", mac, " answered from its new address ", ip, " after the wait");
    return IpChangeResult{mac, ip, IpChangeOutcome::ConfirmedLate, from};
}

std::vector<IpChangeResult> IpChangeRun::Results(const std::vector<IpChangeOrder>& orders,
                                                 const std::vector<bool>& sent) const
{
    std::vector<IpChangeResult> results;
    results.reserve(orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        // NoAddress stands for an unsent order with an empty address; an unsent order that has one
        // becomes NotSent below.
        IpChangeResult result{orders[i].mac, orders[i].address, IpChangeOutcome::NoAddress, {}};
        if (sent[i]) {
            const auto found = expected_.find(orders[i].mac);
            const bool confirmed = found != expected_.end() && found->second.confirmed;
            result.outcome = confirmed ? IpChangeOutcome::Confirmed : IpChangeOutcome::NotConfirmed;
            if (found != expected_.end())
                result.from = found->second.from;
        } else if (!orders[i].address.empty()) {
            result.outcome = IpChangeOutcome::NotSent;
        }
        results.push_back(std::move(result));
    }
    return results;
}

void IpChangeRun::AwaitLateAnswers(const std::vector<IpChangeResult>& results)
{
    // The run is over, so from here on a reply can only match an entry in late_.
    expected_.clear();
    for (const IpChangeResult& result : results) {
        if (result.outcome != IpChangeOutcome::NotConfirmed)
            continue;
        // Bounded like the device table the orders come from.
        if (late_.size() >= kMaxDeviceRows && !late_.contains(result.mac)) {
            SV_LOG(base::LogWarning, "IpChangeRun: too many unconfirmed changes, a late answer of ", result.mac,
                   " is not awaited");
            continue;
        }
        // Replaces an entry the device may already have, which is why a known MAC is accepted even
        // when the map is full.
        late_[result.mac] = Expected{result.address, result.from, false};
    }
}

void ApplyChangeResults(DeviceTable& devices, const std::vector<IpChangeResult>& results)
{
    for (const IpChangeResult& result : results) {
        switch (result.outcome) {
        case IpChangeOutcome::Confirmed:
        // A late confirmation takes the same path as one in time, so it replaces the not confirmed
        // status set earlier. Only these two outcomes pass the new address on.
        case IpChangeOutcome::ConfirmedLate: devices.SetChangeStatus(result.mac, kIpChanged, result.address); break;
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

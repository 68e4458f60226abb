/*
 * Runs two threads that share udpRunning and stateLock_: one sends the requests once per period,
 * the other waits on two sockets and a wakeup event, parses what arrives and ages the ping list.
 * Each datagram is parsed here first and then given to the hook. Signal requests take a longer
 * way: they are queued on the receive thread, the host is asked once per batch for a delivery, and
 * BroadcastNotifyVector later empties the queue.
 */
#include "comm/UdpDiscovery.h"

#include "base/Log.h"
#include "comm/UDPSocket.h"
#include "platform/DatagramSocket.h"
#include "platform/ThreadName.h"

#include <charconv>
#include <chrono>

namespace comm {
namespace {

using Clock = std::chrono::steady_clock;

// Reads hex digits up to the first other character; text without any leaves 0. The caller lets
// only texts through that pass IsHexMac.
uint64_t macNumber(const std::string& mac)
{
    uint64_t value = 0;
    std::from_chars(mac.data(), mac.data() + mac.size(), value, 16);
    return value;
}

} // namespace

UdpDiscovery::UdpDiscovery(DiscoveryHost& host, int manufacturerId, DiscoveryTimings timings)
    : host_(host), manufacturerId_(manufacturerId), timings_(timings), ports_(DiscoveryPortsFor(manufacturerId)),
      pingList(timings.entryLifetimeMs, kMaxPingListEntries)
{
    senders_.SetPorts(ports_);
}

UdpDiscovery::~UdpDiscovery() { Stop(); }

void UdpDiscovery::Start()
{
    // The exchange lets one caller through, so a second Start while running creates no further
    // threads.
    if (udpRunning.exchange(1) != 0)
        return;
    // Takes back the signal of an earlier Stop before the new receive thread can wait on it.
    wakeup_.Clear();
    receiveThread_ = std::jthread([this] { UDPReceiveThread(); });
    sendThread_ = std::jthread([this] { UDPSendThread(); });
}

void UdpDiscovery::Stop()
{
    {
        // Changed under the lock so the send thread cannot test the flag, miss the notification
        // and then sleep a whole period.
        std::lock_guard lock(stateLock_);
        udpRunning = 0;
    }
    stateChanged_.notify_all();
    // The receive thread sleeps on handles, not on the condition variable, and needs its own
    // wakeup.
    wakeup_.Signal();
    {
        std::unique_lock lock(stateLock_);
        // A timeout is only logged. The joins below have no limit, and they are what ensures that
        // both threads have ended.
        if (!stateChanged_.wait_for(lock, timings_.stopWait, [this] { return udpThreadCount.load() == 0; }))
            SV_LOG(base::LogWarning, "UdpDiscovery::Stop: ERROR not all treads stopped ", udpThreadCount.load());
    }
    if (receiveThread_.joinable())
        receiveThread_.join();
    if (sendThread_.joinable())
        sendThread_.join();
}

void UdpDiscovery::UDPReceiveThread()
{
    platform::SetCurrentThreadName("sv-udp-receive");
    ++udpThreadCount;
    {
        std::lock_guard lock(stateLock_);
        udpPortsReady = true;
    }
    stateChanged_.notify_all();
    UDPSocket first;
    UDPSocket second;
    // A failed bind does not end the thread; the loop still runs and ages the list.
    if (!first.Open(ports_.first))
        SV_LOG(base::LogDebug, "UdpDiscovery::UDPReceiveThread: cannot bind port ", ports_.first);
    if (!second.Open(ports_.second))
        SV_LOG(base::LogDebug, "UdpDiscovery::UDPReceiveThread: cannot bind port ", ports_.second);

    auto lastAgeing = Clock::now();
    while (udpRunning.load() != 0) {
        const auto untilAgeing = timings_.ageStep - (Clock::now() - lastAgeing);
        // Rounds up so that a remainder under a millisecond does not become a busy loop of zero
        // waits: 0.4 ms left gives 1. An overdue step gives 0, not a negative wait.
        const auto waitMs = std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(untilAgeing).count());
        const auto ready = platform::WaitReadable({first.Handle(), second.Handle(), wakeup_.Handle()},
                                                  static_cast<int>(waitMs));
        if (ready[0])
            receiveOne(first);
        if (ready[1])
            receiveOne(second);
        if (Clock::now() - lastAgeing >= timings_.ageStep) {
            // Entries age by exactly one step here, however late the pass comes.
            pingList.Age(static_cast<int>(timings_.ageStep.count()));
            lastAgeing = Clock::now();
        }
    }
    {
        // Lowered under the lock so that Stop cannot miss the change between its test and its
        // sleep.
        std::lock_guard lock(stateLock_);
        --udpThreadCount;
    }
    stateChanged_.notify_all();
}

void UdpDiscovery::receiveOne(UDPSocket& socket)
{
    UdpRequest request;
    // The wait has already reported data, hence no timeout. A datagram that Receive rejects
    // reaches neither the parser nor the hook.
    if (!socket.Receive(request, 0))
        return;
    ParseUdpMessage(request);
    // Held during the call, so SetWhenUdpRequest returns only when no hook is running; a hook that
    // replaced itself would block on this lock.
    std::lock_guard lock(hookLock_);
    if (WhenUdpRequest)
        WhenUdpRequest(request);
}

void UdpDiscovery::UDPSendThread()
{
    platform::SetCurrentThreadName("sv-udp-send");
    ++udpThreadCount;
    std::unique_lock lock(stateLock_);
    if (!udpPortsReady.load())
        SV_LOG(base::LogDebug, "UdpDiscovery::UDPSendThread: WAITING");
    stateChanged_.wait(lock, [this] { return udpPortsReady.load() || udpRunning.load() == 0; });
    // The wait ends early with true on Stop and with false after a full period, so the first
    // requests go out one period after the loop begins.
    while (!stateChanged_.wait_for(lock, timings_.sendPeriod, [this] { return udpRunning.load() == 0; })) {
        // Sending happens without the lock, so Stop and the receive thread are not held up by the
        // network.
        lock.unlock();
        senders_.SendRequests();
        lock.lock();
    }
    --udpThreadCount;
    lock.unlock();
    stateChanged_.notify_all();
}

void UdpDiscovery::ParseUdpMessage(const UdpRequest& request)
{
    DiscoveryReply reply = ParseDiscoveryReply(request.data, manufacturerId_, DiscoveryReader::MainWindow);
    switch (reply.kind) {
    case DiscoveryReplyKind::Identity:
        reply.entry.ip = request.GetSenderIP();
        reply.entry.port = request.sender.port;
        UpdatePingEntry(reply.entry);
        break;
    case DiscoveryReplyKind::Debug:
        addDebugMessage(request, std::move(reply.text));
        break;
    case DiscoveryReplyKind::NotifyMac:
        queueNotifyMac(std::move(reply.text));
        break;
    case DiscoveryReplyKind::Ignored:
        break;
    }
}

void UdpDiscovery::UpdatePingEntry(const PingListEntry& entry)
{
    if (!pingList.Update(entry) && !entry.mac.empty())
        SV_LOG(base::LogDebug, "UdpDiscovery::UpdatePingEntry: list full, dropped ", entry.mac);
}

void UdpDiscovery::addDebugMessage(const UdpRequest& request, std::string text)
{
    std::lock_guard lock(debugLock_);
    // A full list gives up its oldest message, so the newest ones stay.
    if (debugMessages.size() >= kMaxDebugMessages)
        debugMessages.erase(debugMessages.begin());
    debugMessages.emplace_back(request.GetSenderIP(), std::move(text));
}

void UdpDiscovery::queueNotifyMac(std::string mac)
{
    bool schedule = false;
    {
        std::lock_guard lock(notifyLock_);
        // Unlike the debug list, a full queue keeps what it has and drops the new request.
        if (notifyMacQueue.size() >= kMaxQueuedNotifyMacs)
            return;
        notifyMacQueue.push_back(std::move(mac));
        // True just for the first request since the last delivery; later ones join the delivery
        // already asked for.
        schedule = !std::exchange(notifyDeliveryPending_, true);
    }
    // Called after notifyLock_ is released, because a host that delivered at once would take the
    // same lock in BroadcastNotifyVector.
    if (schedule)
        host_.ScheduleNotifyDelivery(timings_.notifyDelay);
}

void UdpDiscovery::BroadcastNotifyVector()
{
    std::vector<std::string> queued;
    {
        std::lock_guard lock(notifyLock_);
        // Queue and flag change under one lock, so a request arriving afterwards schedules a
        // delivery of its own. The host is then called without the lock.
        queued.swap(notifyMacQueue);
        notifyDeliveryPending_ = false;
    }
    // The queue is already empty here, so requests that come while no devices are available are
    // dropped, not kept for later.
    if (!host_.AreDevicesAvailable())
        return;
    for (const std::string& mac : queued) {
        if (!IsHexMac(mac))
            continue;
        const uint64_t number = macNumber(mac);
        // The low 32 bits go first: "001122334455" is passed as 0x22334455 and 0x0011.
        host_.BroadcastNotify(static_cast<uint32_t>(number), static_cast<uint32_t>(number >> 32));
    }
}

void UdpDiscovery::GetPingList(std::vector<PingListEntry>& out, bool onlyFree) const
{
    out = pingList.Copy();
    // Filters the caller's copy, so the host's answers do not affect the list itself.
    if (onlyFree)
        std::erase_if(out, [this](const PingListEntry& entry) { return host_.IsIpInUse(entry.ip, true); });
}

bool UdpDiscovery::GetPingEntry(int index, PingListEntry& out) const { return pingList.At(index, out); }

int UdpDiscovery::GetPingCount() const { return static_cast<int>(pingList.Size()); }

std::vector<UdpDiscovery::DebugMessage> UdpDiscovery::GetDebugMessages() const
{
    std::lock_guard lock(debugLock_);
    return debugMessages;
}

int UdpDiscovery::SendChangeIP(const std::vector<int>& address, const std::string& mac, int port)
{
    return senders_.SendChangeIP(address, mac, port);
}

int UdpDiscovery::SendNotify(const std::string& mac, int port) { return senders_.SendNotify(mac, port); }

void UdpDiscovery::SetWhenUdpRequest(std::function<void(UdpRequest)> hook)
{
    std::lock_guard lock(hookLock_);
    WhenUdpRequest = std::move(hook);
}

} // namespace comm

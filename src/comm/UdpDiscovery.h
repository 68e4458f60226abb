#pragma once

// Discovery for the whole program: a send thread broadcasts the two discovery requests
// periodically; a receive thread listens on both discovery ports, interprets every datagram,
// keeps the ping list of found devices and lets entries that are no longer refreshed expire.
// Also sends the two device commands and queues signal requests from devices for the GUI thread.
//
// Threads: Start and Stop from the owning (GUI) thread. The ping list and debug list may be read
// from any thread. BroadcastNotifyVector runs on the GUI thread. The hook runs on the receive
// thread. Commands may be sent from any thread.

#include "comm/DiscoveryConstants.h"
#include "comm/DiscoveryHost.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/DiscoverySenders.h"
#include "comm/PingList.h"
#include "comm/UdpRequest.h"
#include "platform/WakeupEvent.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace comm {

class UDPSocket;

class UdpDiscovery {
public:
    using DebugMessage = std::pair<std::string, std::string>; // sender address, text

    UdpDiscovery(DiscoveryHost& host, int manufacturerId, DiscoveryTimings timings = {});
    ~UdpDiscovery();
    UdpDiscovery(const UdpDiscovery&) = delete;
    UdpDiscovery& operator=(const UdpDiscovery&) = delete;

    // Keeps the discovery broadcasts and commands on the loopback interface (development and
    // test machines, simulated devices). Before Start.
    void SetLoopbackOnly(bool loopbackOnly) { senders_.SetLoopbackOnly(loopbackOnly); }

    // Starts the receive thread, then the send thread.
    void Start();
    // Stops and joins both threads; logs when they do not stop within the stop wait.
    void Stop();
    bool IsRunning() const { return udpRunning.load() != 0; }
    int GetThreadCount() const { return udpThreadCount.load(); }

    int GetManufacturerId() const { return manufacturerId_; }
    DiscoveryPorts GetPorts() const { return ports_; }
    bool ArePortsReady() const { return udpPortsReady.load(); }

    // Interprets one received datagram.
    void ParseUdpMessage(const UdpRequest& request);
    void UpdatePingEntry(const PingListEntry& entry);

    // Copy of the ping list; with onlyFree, only entries whose address no connected device uses.
    void GetPingList(std::vector<PingListEntry>& out, bool onlyFree) const;
    bool GetPingEntry(int index, PingListEntry& out) const;
    int GetPingCount() const;
    std::vector<DebugMessage> GetDebugMessages() const;

    // The commands; 0 when sent, -1 when the text is refused or no sender has the port.
    int SendChangeIP(const std::vector<int>& address, const std::string& mac, int port);
    int SendNotify(const std::string& mac, int port);

    // GUI thread: delivers the queued "#NOTIFY_MAC" requests to the device handlers.
    void BroadcastNotifyVector();

    // Called on the receive thread with a copy of every received datagram after it was parsed.
    void SetWhenUdpRequest(std::function<void(UdpRequest)> hook);

private:
    void UDPReceiveThread();
    void UDPSendThread();
    void receiveOne(UDPSocket& socket);
    void addDebugMessage(const UdpRequest& request, std::string text);
    void queueNotifyMac(std::string mac);

    DiscoveryHost& host_;
    const int manufacturerId_;
    const DiscoveryTimings timings_;
    const DiscoveryPorts ports_;
    DiscoverySenders senders_;

    std::atomic<int> udpRunning{0};
    std::atomic<int> udpThreadCount{0};
    std::atomic<bool> udpPortsReady{false};

    PingList pingList;

    mutable std::mutex debugLock_;
    std::vector<DebugMessage> debugMessages;

    std::mutex notifyLock_;
    std::vector<std::string> notifyMacQueue;
    bool notifyDeliveryPending_ = false;

    std::mutex hookLock_;
    std::function<void(UdpRequest)> WhenUdpRequest;

    std::mutex stateLock_;
    std::condition_variable stateChanged_;
    platform::WakeupEvent wakeup_;
    std::jthread receiveThread_;
    std::jthread sendThread_;
};

} // namespace comm

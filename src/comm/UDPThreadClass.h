#pragma once

// The network view's reader of discovery replies. It hooks into the receive thread of its owner
// (UdpDiscovery) and hands accepted identity replies and signal requests to its callbacks, on
// that receive thread; it sends change-of-address commands through its own pair of senders.
// Thread-safe: callbacks, ports and the notify switch may be changed from any thread.

#include "comm/DiscoverySenders.h"
#include "comm/PingListEntry.h"
#include "comm/UdpRequest.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace comm {

class UdpDiscovery;

class UDPThreadClass {
public:
    // Sets the owner's hook; the hook is cleared again by the destructor.
    explicit UDPThreadClass(UdpDiscovery& owner);
    ~UDPThreadClass();
    UDPThreadClass(const UDPThreadClass&) = delete;
    UDPThreadClass& operator=(const UDPThreadClass&) = delete;

    void SetPorts(int first, int second);
    // Keeps the commands and requests this object sends on the loopback interface.
    void SetLoopbackOnly(bool loopbackOnly) { senders_.SetLoopbackOnly(loopbackOnly); }
    void SetWhenDevice(std::function<void(PingListEntry)> callback);
    void SetWhenNotifyMac(std::function<void(std::string)> callback);
    void SetNotifyEnabled(bool enabled) { notifyEnabled = enabled; }

    void ParseUdpReply(UdpRequest request);
    int SendChangeIP(const std::vector<int>& address, const std::string& mac, int port);
    // The two discovery requests; the answers reach this object through its owner.
    void SendRequests() { senders_.SendRequests(); }

private:
    void DeliverEntry(const PingListEntry& entry);

    UdpDiscovery& owner_;
    const int manufacturerId_;
    DiscoverySenders senders_;
    std::atomic<bool> notifyEnabled{false};
    std::mutex callbackLock_;
    std::function<void(PingListEntry)> WhenDevice;
    std::function<void(std::string)> WhenNotifyMac;
};

} // namespace comm

#pragma once

// What the discovery threads need of the main window and its device handlers.

#include <chrono>
#include <cstdint>
#include <string>

namespace comm {

class DiscoveryHost {
public:
    virtual ~DiscoveryHost() = default;

    // Any thread: true when a device handler (with connectedOnly: a connected one) has the address.
    virtual bool IsIpInUse(const std::string& ip, bool connectedOnly) = 0;

    // Receive thread: calls UdpDiscovery::BroadcastNotifyVector on the GUI thread after `delay`.
    virtual void ScheduleNotifyDelivery(std::chrono::milliseconds delay) = 0;

    // GUI thread: false while all devices are being removed or reconnected.
    virtual bool AreDevicesAvailable() = 0;

    // GUI thread: hands a signal request (MAC as 48-bit number, low and high half) to every
    // device handler.
    virtual void BroadcastNotify(uint32_t low, uint32_t high) = 0;
};

} // namespace comm

#pragma once

// The discovery side of simulated devices: answers the PC's discovery requests on both
// discovery ports with each device's identity, acts on address changes and signal commands meant
// for a device's own MAC, and sends the device-to-PC datagrams. One responder serves any number
// of devices from one thread; every reply leaves from the device's own address.
//
// Threads: Start and Stop from the owning thread; the other members from any thread (devices may
// be added while running); callbacks arrive on the responder's thread. Sockets belong to the
// network namespace of the thread that calls Start.

#include "platform/DatagramSocket.h"
#include "platform/WakeupEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sim {

struct SimDeviceIdentity {
    std::string typeName;
    std::string mac;                    // as the device reports it
    uint32_t address = 0;               // host byte order
    std::optional<int> moduleNumber;    // none: the reply carries no module field
    std::optional<int> manufacturerId;  // set: '#' replies carry it (the manufacturer form)
    bool semicolonForm = false;         // the manufacturer form with ';' separators
};

// The MAC a simulated device reports, as 12 hex digits: 0200 followed by its own address when no
// first MAC is given, else the first MAC counted up by the device's index.
std::string DeviceMac(uint32_t address, int index, const std::string& firstMac);

class DiscoveryResponder {
public:
    DiscoveryResponder(int firstPort, int secondPort);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    size_t AddDevice(SimDeviceIdentity identity);
    bool Start();
    void Stop();

    void SetSilent(size_t device, bool silent);
    // A device that re-binds a new address slowly: after a change of address it answers nothing
    // for this long, then moves and answers from the new address. 0: at once.
    void SetRebindDelay(size_t device, std::chrono::milliseconds delay);
    uint32_t AddressOf(size_t device) const;
    int NotifyCount(size_t device) const;
    int RequestCount() const { return requests_.load(); }

    // A device-to-PC datagram from the device, to 255.255.255.255 on the family's port.
    bool SendText(size_t device, std::string_view text, char family);

    // Called for a change of address meant for the device; return true when the new address
    // is in place (the device then answers from it).
    void SetWhenChangeIp(std::function<bool(size_t device, uint32_t newAddress)> callback);
    void SetWhenNotify(std::function<void(size_t device)> callback);

    // The identity reply of a device for the family ('#' or '*').
    std::string IdentityReply(size_t device, char family) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Rebind {
        uint32_t address = 0;
        Clock::time_point due;
    };
    struct Device {
        SimDeviceIdentity identity;
        bool silent = false;
        int notifyCount = 0;
        std::chrono::milliseconds rebindDelay{0};
        std::optional<Rebind> rebinding = {}; // silent until due
    };
    void run();
    int msUntilNextRebind() const;
    void finishDueRebinds();
    void moveDevice(size_t device, uint32_t address);
    void handle(std::string_view text, char family);
    void answerRequest(char family);
    void changeAddress(std::string_view argument);
    void notify(std::string_view mac);
    platform::DatagramSocket& socketOf(char family);
    int portOf(char family) const { return family == '#' ? firstPort_ : secondPort_; }

    const int firstPort_;
    const int secondPort_;
    platform::DatagramSocket first_;
    platform::DatagramSocket second_;
    platform::WakeupEvent wakeup_;
    std::atomic<bool> running_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<Device> devices_;
    std::function<bool(size_t, uint32_t)> whenChangeIp_;
    std::function<void(size_t)> whenNotify_;
    std::jthread thread_;
};

} // namespace sim

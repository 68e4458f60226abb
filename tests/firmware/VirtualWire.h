#pragma once

// An update engine's link to a simulated device and its clock, in virtual time: requests reach
// the device (its update protocol and fault switches) without a socket, frames leave as the
// program's frame builder sends them (at once when asked, else 20 ms after their first packet),
// and the device's answers, connection changes and drops (its firmware faults', and its link's
// drop after so many frames) arrive when the virtual time passes their moment. Everything runs on
// the calling (updating) thread; time passes only in the clock's sleeps and waits.

#include "firmware/EngineClock.h"
#include "IOCP/AspFrame.h"
#include "firmware/FirmwareLink.h"
#include "sim/SimDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace firmwaretest {

class VirtualWire {
public:
    explicit VirtualWire(sim::SimDevice& device);
    ~VirtualWire();

    std::shared_ptr<firmware::EngineClock> Clock();
    // The link; one at a time, which must not outlive the wire.
    std::unique_ptr<firmware::FirmwareLink> Link();

    int Now() const { return now_; }
    // Milliseconds from sending a frame to the device's answer on the wire.
    static constexpr int kRoundTripMs = 1;
    static constexpr int kFlushDelayMs = 20;

private:
    class VirtualClock;
    class VirtualLink;
    struct Event {
        int due;
        uint64_t order;
        std::function<void()> run;
    };

    void schedule(int due, std::function<void()> run);
    void advanceTo(int target);
    void queue(uint8_t type, int id, int sid, const std::vector<int32_t>& words, bool now);
    void sendFrame();
    void deliver(const std::vector<uint8_t>& answer);

    sim::SimDevice& device_;
    int now_ = 0;
    uint64_t order_ = 0;
    std::vector<Event> events_;
    int lastAnswerDue_ = 0;
    // The link's state.
    firmware::FirmwareLink::Handlers handlers_;
    bool connected_ = false;
    uint64_t linkEpoch_ = 0; // closing drops what an earlier connection still had coming
    int framesOnLink_ = 0;   // the frames the device received on this link
    iocp::AspFrameWriter frame_; // the frame being built
    bool flushArmed_ = false;
    std::shared_ptr<VirtualClock> clock_;
};

} // namespace firmwaretest

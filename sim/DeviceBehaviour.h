#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim {

class SimDevice;

// What a simulated device does beyond storing and answering: reactions to writes of control
// objects, and values it sends by itself. Called on the simulator's thread.
class DeviceBehaviour {
public:
    using Clock = std::chrono::steady_clock;
    // Appends one answer packet (type byte, id, sid, payload) after the write's acknowledge.
    using AnswerSink = std::function<void(std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                                          const std::vector<std::uint8_t>& payload)>;

    virtual ~DeviceBehaviour() = default;
    // Whether the device refuses a write (an error answer; nothing is stored).
    virtual bool Refuses(SimDevice&, std::uint16_t /*id*/, std::uint16_t /*sid*/, const std::uint8_t* /*payload*/,
                         std::size_t /*size*/)
    {
        return false;
    }
    // A read of (id, sid) is about to be answered from the store.
    virtual void BeforeRead(SimDevice&, std::uint16_t /*id*/, std::uint16_t /*sid*/) {}
    // A write of (id, sid) has been stored.
    virtual void AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add) = 0;
    // Frames the device sends on its own, due by now; empty when none.
    virtual std::vector<std::uint8_t> TakeStream(SimDevice& device, Clock::time_point now) = 0;
    // The longest the simulator may sleep before TakeStream is due again.
    virtual int StreamPollMs() const = 0;
};

} // namespace sim

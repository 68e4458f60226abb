#pragma once

#include "sim/DeviceBehaviour.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

// The control objects of a device: a write of 1 to (1, 100) makes the device send the values of
// all its objects (load all); writes to (1, 101..103) and the preset and store commands are
// taken and acknowledged. It can also stream value changes: the objects given to SetStream
// count up, round robin, at the rate given, each change sent as a data answer.
// Threading: configure from any thread; the simulator calls the rest on its thread.
class ControlObjects final : public DeviceBehaviour {
public:
    // keys: the objects a load-all sends, in this order (id | sid << 16); none: every object the
    // device holds at the time, ordered by id and sub-id.
    explicit ControlObjects(std::vector<std::uint32_t> keys);

    // Becomes the device's behaviour; the device gets the control objects it lacks.
    void Attach(SimDevice& device);

    void SetStream(int changesPerSecond, std::vector<std::uint32_t> integerKeys);
    int LoadAllCount() const { return loadAlls_.load(); }
    long StreamedCount() const { return streamed_.load(); }

    void AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add) override;
    std::vector<std::uint8_t> TakeStream(SimDevice& device, Clock::time_point now) override;
    int StreamPollMs() const override;

private:
    const std::vector<std::uint32_t> keys_;
    std::mutex streamLock_;
    int rate_ = 0;
    std::vector<std::uint32_t> streamKeys_;
    std::size_t nextStreamKey_ = 0;
    Clock::time_point nextChange_{};
    std::atomic<int> loadAlls_{0};
    std::atomic<long> streamed_{0};
};

constexpr std::uint16_t kControlObjectId = 1;
constexpr std::uint16_t kLoadAllSid = 100;

} // namespace sim

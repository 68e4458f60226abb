#pragma once

#include "sim/DeviceBehaviour.h"
#include "sim/ObjectSource.h"
#include "sim/SimObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace sim {

// The preset, speaker and setting memory of a simulated device, in front of another behaviour
// (the control objects). A write of n to (5, 12) stores the preset objects as preset n (the
// setting objects for n = 0), of n to (5, 13) the output-0 speaker objects as speaker n, of n to
// (5, 30 + x) the speaker objects of output x as speaker n. A write to (1, 101) loads the preset
// named by (5, 10); a write to (1, 103) loads the speaker named by (5, 14) and the output preset
// named by (5, 9) when one is stored; the loaded objects are sent back as data, as a device
// reports its new values. RefuseSlot makes the device answer the store of that entry with an
// error; the device's refuseStores fault refuses every store command but the ending 0.
// Threading: configure and inspect from any thread; the simulator calls the rest on its thread.
class LibraryStores final : public DeviceBehaviour {
public:
    using Keys = LibraryKeys;

    LibraryStores(DeviceBehaviour& inner, Keys keys);

    void RefuseSlot(int number);
    // The stored objects of preset n (0: the settings) or speaker n; empty when none is stored.
    std::vector<SimObject> Preset(int number) const;
    std::vector<SimObject> Speaker(int number) const;
    void PutPreset(int number, std::vector<SimObject> objects);
    void PutSpeaker(int number, std::vector<SimObject> objects);

    bool Refuses(SimDevice& device, std::uint16_t id, std::uint16_t sid, const std::uint8_t* payload,
                 std::size_t size) override;
    void AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add) override;

    // (5, kFirstSpeakerStoreSid + x) stores the speaker of output x, for x below kSpeakerStores.
    static constexpr std::uint16_t kFirstSpeakerStoreSid = 30;
    static constexpr int kSpeakerStores = 32;
    std::vector<std::uint8_t> TakeStream(SimDevice& device, Clock::time_point now) override;
    int StreamPollMs() const override;

private:
    static std::vector<SimObject> Snapshot(SimDevice& device, const std::vector<std::uint32_t>& keys);
    static void Restore(SimDevice& device, const std::vector<SimObject>& objects, const AnswerSink& add);
    static int IntOf(SimDevice& device, std::uint16_t id, std::uint16_t sid);

    DeviceBehaviour& inner_;
    const Keys keys_;
    mutable std::mutex lock_;
    std::map<int, std::vector<SimObject>> presets_;
    std::map<int, std::vector<SimObject>> speakers_;
    int refused_ = -1;
};

} // namespace sim

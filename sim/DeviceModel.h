#pragma once

#include "sim/ControlObjects.h"
#include "sim/DeviceBehaviour.h"
#include "sim/LibraryStores.h"
#include "sim/LiveStatus.h"
#include "sim/ModelFamilies.h"
#include "sim/ObjectSource.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace sim {

class DaisyChainBus;

// The behaviour of a device of one of the model families, on top of the objects of its
// description: the control objects and the preset and speaker memories (ControlObjects,
// LibraryStores), and what the family's handler reads beyond the description:
// - live status (48, 100..104) with the family's lengths, following the device's programme
//   (LiveStatus) whenever it is read; the speaker test (21, 39);
// - the status objects the live-data poll reads, (6, 4), (6, 80..88), (6, 90), (8, 10..19);
// - names in (9, 9 + n) and the other texts of id 9 held as four int32 words of packed text;
// - the store commands (5, 12), (5, 13), (5, 30 + x), refused when the device's fault switch
//   says so;
// - for the families with a daisy chain, (7, 22) and (7, 23) on the simulator's bus.
// A type of no family gets the control objects and memories only.
// Threading: construct before the device is served; the simulator calls the rest on its thread.
class DeviceModel final : public DeviceBehaviour {
public:
    // Prepares the device's objects and becomes its behaviour; joins the bus (may be null)
    // when the family sits on one. The programme plays from seed, its time counted from now.
    DeviceModel(SimDevice& device, const TypeProfile& profile, DaisyChainBus* bus, std::uint32_t seed = 1);
    ~DeviceModel() override;
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;

    const std::optional<FamilyTraits>& Family() const { return family_; }
    ControlObjects& Control() { return control_; }
    LibraryStores& Stores() { return stores_; }
    // The identity of the device on the bus; 0 when it is not linked.
    int LinkId() const { return linkId_; }

    // The live status of the family; null for a type of no family.
    const LiveStatus* Live() const { return live_ ? &*live_ : nullptr; }
    // Tests: the programme stands still at that time (seconds) until released.
    void HoldProgrammeAt(double seconds);
    // Tests: the programme stands still at its first moment, in tenths of a second within ten
    // minutes, at which output is over its limiter; that moment, or nothing when there is none.
    std::optional<double> HoldProgrammeWhereLimiting(int output = 0);
    void ReleaseProgramme();
    // The programme's time now (seconds).
    double ProgrammeTime() const;

    // A token arrived over the chain: (7, 23) becomes [token, own, predecessor, 0, 0, 0] and is
    // reported to the program.
    void ReceiveToken(std::int32_t token, int ownLinkId, int predecessorLinkId);

    bool Refuses(SimDevice& device, std::uint16_t id, std::uint16_t sid, const std::uint8_t* payload,
                 std::size_t size) override;
    void BeforeRead(SimDevice& device, std::uint16_t id, std::uint16_t sid) override;
    void AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add) override;
    std::vector<std::uint8_t> TakeStream(SimDevice& device, Clock::time_point now) override;
    int StreamPollMs() const override;

private:
    SimDevice& device_;
    const std::optional<FamilyTraits> family_;
    ControlObjects control_;
    LibraryStores stores_;
    DaisyChainBus* bus_ = nullptr;
    int linkId_ = 0;
    std::atomic<bool> chainReportDue_{false};
    std::optional<LiveStatus> live_;
    const Clock::time_point start_;
    std::atomic<std::int64_t> heldAtMs_{-1}; // -1: the programme runs
};

} // namespace sim

#pragma once

#include "sim/ModelFamilies.h"
#include "sim/ProgrammeSignal.h"

#include <cstdint>
#include <vector>

namespace sim {

class ObjectStore;

// The live status of a device of a model family at one moment of its programme: the level
// blocks (48, 100) and (48, 101), the status words (48, 102) and (48, 103) and the readings
// (48, 104), in the layouts the family's handler decodes.
// - Inputs play the programme; output k is fed by input k mod inputs, half a dB quieter for
//   every further round, and held at its limiter's threshold (the device's own (L, 10k + 10),
//   -6 dB without one). Levels are tenths of a dB of full scale.
// - (48, 102): bit k while output k limits, bit group + k while it clips (reaches -1 dBFS).
// - (48, 103): bit 0 a signal on an input, bit 1 a limiter working, bits 4 + k a signal on
//   output k, bits 12 + k and 16 + k limiting and clipping of the first four outputs.
// - (48, 104): mains voltage and current, heat-sink and supply temperatures, the outputs'
//   voltages, and the channel temperatures in the family's places; RWB: per input the gain
//   reduction of its compressor.
// Threading: immutable; any thread.
class LiveStatus {
public:
    static constexpr int kDefaultThresholdTenths = -60;
    static constexpr int kClipTenths = -10;
    static constexpr int kSignalTenths = -600;

    struct Moment {
        std::vector<int> inputs;  // levels
        std::vector<int> outputs; // levels after the limiters
        std::vector<bool> limiting;
        std::vector<bool> clipping;
    };

    LiveStatus(const FamilyTraits& family, std::uint32_t seed);

    // The channels at a time (seconds); thresholds from the store.
    Moment At(double seconds, const ObjectStore& store) const;
    // Puts the five live objects of that moment into the store.
    void Write(double seconds, ObjectStore& store) const;

    const ProgrammeSignal& Signal() const { return signal_; }

private:
    int Outputs() const { return family_.liveValues - family_.liveInputs; }
    int ThresholdOf(const ObjectStore& store, int output) const;
    std::vector<std::int32_t> Levels(const Moment& moment) const;
    std::vector<std::int32_t> Converted(const Moment& moment) const;
    std::int32_t StatusWord(const Moment& moment) const;
    std::int32_t SummaryWord(const Moment& moment) const;
    std::vector<float> Readings(const Moment& moment, double seconds) const;

    FamilyTraits family_;
    ProgrammeSignal signal_;
};

} // namespace sim

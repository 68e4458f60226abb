#pragma once

#include <cstdint>

namespace sim {

// The programme a simulated device plays: per channel a level that moves like music (phrases,
// beats, a restless surface) with now and then a peak, and slowly drifting readings such as
// temperatures and the mains. Every value is a pure function of the seed and the time, so a
// test that knows both predicts what the device reports.
// Threading: immutable; any thread.
class ProgrammeSignal {
public:
    static constexpr int kFloorTenths = -800; // the quietest level reported: -80 dBFS
    static constexpr int kFullScaleTenths = 0;

    explicit ProgrammeSignal(std::uint32_t seed);

    // The level of a channel at a time (seconds), in tenths of a dB of full scale, between
    // kFloorTenths and kFullScaleTenths.
    int Level(int channel, double seconds) const;
    // A reading that wanders around base by up to spread over minutes; each index its own.
    float Reading(int index, double seconds, float base, float spread) const;

    std::uint32_t Seed() const { return seed_; }

    // The seed of one device of a simulator run: the run's seed mixed with the device's address.
    static std::uint32_t DeviceSeed(std::uint32_t runSeed, std::uint32_t address);

private:
    // Smooth noise in [-1, 1] along x, one independent curve per stream.
    double Noise(std::uint32_t stream, double x) const;
    // A fraction in [0, 1) for a stream and a whole step.
    double Fraction(std::uint32_t stream, std::int64_t step) const;

    std::uint32_t seed_;
};

} // namespace sim

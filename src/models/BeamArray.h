#pragma once

// The beam-array side of the beam models: the two beam calculators of a master, which turn the
// beam objects into the delay and gain of every output of the array. The handler reads the
// objects and publishes the writes; this class only computes.
// Thread-safe: the steering runs on the thread of a change, the export on the GUI thread.

#include "maths/BeamSteering.h"
#include "models/FamilyTraits.h"

#include <array>
#include <functional>
#include <mutex>
#include <vector>

namespace models {

// One write of the steering: int value of object (id, sid), for output `output` of the array
// (counted across the master and its linked units).
struct BeamWrite {
    int id;
    int sid;
    int value;
    int output;
};

class BeamArray {
public:
    // Reads an int or float object of the device; 0 when missing.
    using IntReader = std::function<int(int id, int sid)>;
    using FloatReader = std::function<float(int id, int sid)>;

    // Elements of the largest array the steering drives: no beam and no output list goes beyond.
    static constexpr int kMaxElements = 64;

    explicit BeamArray(const BeamTraits& traits);

    const BeamTraits& Traits() const { return traits_; }

    // Feeds both calculators from the beam objects and returns the output delays and gains, in
    // output order per beam.
    std::vector<BeamWrite> Steer(const IntReader& ints, const FloatReader& floats);
    // Delays (seconds) and linear gains of beam (0 or 1) from its calculator's current members.
    void BeamLists(int beam, std::vector<float>& delays, std::vector<float>& gains);
    // The width angles beam (0 or 1) can form with its current element count.
    void WidthLimits(int beam, int& minimum, int& maximum);

private:
    void SteerBeam(int beam, const IntReader& ints, const FloatReader& floats, int& remaining, int& output,
                   std::vector<BeamWrite>& writes);

    const BeamTraits traits_;
    std::mutex csBeams;
    std::array<maths::BeamSteeringClass, 2> beams_;
};

} // namespace models

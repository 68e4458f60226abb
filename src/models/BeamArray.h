#pragma once

// The beam-array side of the beam models: the rules that keep a column's element counts within
// the array, and the two beam calculators of a master, which turn the beam objects into the delay
// and gain of every output of the array. The handler reads the objects and publishes the writes;
// this class only computes, and derives nothing from a value a device cannot hold.
// Thread-safe: the steering runs on the thread of a change, the export on the GUI thread.

#include "maths/BeamSteering.h"
#include "models/FamilyTraits.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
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

// The element counts of a column's two beams.
struct BeamCounts {
    int first = 0;
    int second = 0;
};

class BeamArray {
public:
    // Reads an int or float object of the device: nothing when the device does not hold it or
    // holds a value it cannot hold (the reader knows the objects' ranges).
    using IntReader = std::function<std::optional<int>(int id, int sid)>;
    using FloatReader = std::function<std::optional<float>(int id, int sid)>;

    // Elements of the largest array the steering drives: no beam and no output list goes beyond.
    static constexpr int kMaxElements = 64;
    // Fewer elements left after the first beam join it: the column is then one beam.
    static constexpr int kMinSecondBeam = 4;

    explicit BeamArray(const BeamTraits& traits);

    // Whether a device of `outputs` array outputs can hold a column of `total` elements: none
    // below zero, none beyond its outputs or the largest array.
    static bool HoldsTotal(int total, int outputs);

    const BeamTraits& Traits() const { return traits_; }

    // The counts a column of `total` elements keeps of the beam counts first and second: a first
    // count above the total or not positive becomes the whole column, as does one that leaves
    // fewer than kMinSecondBeam elements, and the second then none; otherwise the second keeps
    // at most what the first leaves. Nothing for a total a device of `outputs` array outputs
    // cannot hold (HoldsTotal), nor for a negative second count beside a first that leaves room
    // for one.
    static std::optional<BeamCounts> KeepCounts(int total, int first, int second, int outputs);

    // Feeds both calculators from the beam objects and returns the delays and gains of the first
    // `outputs` outputs, in output order per beam. A beam whose parameters the device cannot hold
    // writes nothing.
    std::vector<BeamWrite> Steer(const IntReader& ints, const FloatReader& floats, int outputs);
    // Delays (seconds) and linear gains of beam (0 or 1) from its calculator's current members.
    void BeamLists(int beam, std::vector<float>& delays, std::vector<float>& gains);
    // The width angles beam (0 or 1) can form with its current element count.
    void WidthLimits(int beam, int& minimum, int& maximum);

private:
    struct BeamParameters;
    std::optional<BeamParameters> Parameters(int beam, const IntReader& ints, const FloatReader& floats) const;
    // False when the beam's count is none a device holds: what follows it derives nothing.
    bool SteerBeam(int beam, const IntReader& ints, const FloatReader& floats, int outputs, int& remaining,
                   int& output, std::vector<BeamWrite>& writes);

    const BeamTraits traits_;
    std::mutex csBeams;
    std::array<maths::BeamSteeringClass, 2> beams_;
};

} // namespace models

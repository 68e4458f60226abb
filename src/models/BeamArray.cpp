#include "models/BeamArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace models {

namespace {
constexpr int kArrayId = 15;
constexpr int kTotalSid = 21;
constexpr int kDelayId = 24;
constexpr int kGainId = 26;
} // namespace

BeamArray::BeamArray(const BeamTraits& traits)
    : traits_(traits)
{
}

std::vector<BeamWrite> BeamArray::Steer(const IntReader& ints, const FloatReader& floats)
{
    std::vector<BeamWrite> writes;
    writes.reserve(2 * kMaxElements);
    int remaining = std::clamp(ints(kArrayId, kTotalSid), 0, kMaxElements);
    int output = 0;
    std::lock_guard lock(csBeams);
    for (int beam = 0; beam < 2; ++beam)
        SteerBeam(beam, ints, floats, remaining, output, writes);
    return writes;
}

// Beam 1 takes sub-ids 12 .. 18 of B, beam 2 sub-ids 22 .. 28; the outputs of a beam follow
// those of the beam before it until the array's elements run out. A count of 0 or below skips
// the beam; a count the calculator refuses (above 64) writes nothing but still moves the next
// beam on, though never past the last output of the largest array.
void BeamArray::SteerBeam(int beam, const IntReader& ints, const FloatReader& floats, int& remaining, int& output,
                          std::vector<BeamWrite>& writes)
{
    const int b = traits_.beamId;
    const int s0 = beam == 0 ? 16 : 26;
    int n = ints(b, s0);
    if (n <= 0)
        return;
    if (remaining == 0)
        n = 0;
    maths::BeamSteeringClass& calc = beams_[size_t(beam)];
    calc.SetCount(n);
    calc.SetLength(floats(b, s0 + 1));
    calc.SetSteeringAngle(floats(b, s0 - 4));
    calc.SetLevel(ints(b, s0 + 2));
    calc.SetWidthAngle(floats(b, s0 - 3));
    if (traits_.usesOffset)
        calc.SetOffset(ints(b, s0 - 2));
    std::vector<float> delays, gains;
    calc.GetDelayParam(delays);
    calc.GetGainParam(gains);
    const size_t count = std::min({size_t(n), delays.size(), gains.size()});
    for (size_t i = 0; i < count && remaining != 0; ++i) {
        const int k = output + int(i);
        if (k >= kMaxElements)
            break;
        if (traits_.delayRate > 0)
            writes.push_back({kDelayId, k + 14, int(double(delays[i]) * traits_.delayRate), k});
        const float g = gains[i] > 0 ? gains[i] : traits_.gainFloor;
        const int tenths = std::clamp(int(200.0 * std::log10(double(g))), -1000, 150);
        writes.push_back({kGainId, 10 * (k + 1), tenths, k});
        --remaining;
    }
    output = int(std::min<int64_t>(int64_t(output) + n, kMaxElements));
}

void BeamArray::BeamLists(int beam, std::vector<float>& delays, std::vector<float>& gains)
{
    std::lock_guard lock(csBeams);
    maths::BeamSteeringClass& calc = beams_[size_t(beam == 0 ? 0 : 1)];
    calc.GetDelayParam(delays);
    calc.GetGainParam(gains);
}

void BeamArray::WidthLimits(int beam, int& minimum, int& maximum)
{
    std::lock_guard lock(csBeams);
    beams_[size_t(beam == 0 ? 0 : 1)].GetWidthLimits(minimum, maximum);
}

} // namespace models

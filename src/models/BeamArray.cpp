/*
 * Computes the delay and gain writes that steer up to two beams of one loudspeaker array. Steer
 * reads the total, then passes a running output position and the elements remaining through
 * SteerBeam for each beam in turn. Each beam has its own calculator in beams_, guarded by csBeams,
 * which keeps its settings after Steer. BeamLists and WidthLimits answer from those settings, so
 * they reflect the latest setup of that calculator.
 */
#include "models/BeamArray.h"

#include "base/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace models {

namespace {
constexpr int kArrayId = 15;
constexpr int kTotalSid = 21;
constexpr int kDelayId = 24;
constexpr int kGainId = 26;
constexpr double kMinGainTenths = -1000.0; // -100.0 dB
constexpr double kMaxGainTenths = 150.0;   // +15.0 dB

bool IsCount(int n) { return n >= 0 && n <= BeamArray::kMaxElements; }

// A computed value as the int a device takes: limited to [low, high], truncated toward zero.
std::optional<int> Truncated(double value, double low, double high)
{
    // NaN passes through std::clamp unchanged, and converting it to int is undefined, so it is
    // refused first. Infinities are limited like other values.
    if (std::isnan(value))
        return std::nullopt;
    return int(std::clamp(value, low, high));
}
} // namespace

struct BeamArray::BeamParameters {
    float length;
    float angle;
    float width;
    int level;
    int offset;
};

BeamArray::BeamArray(const BeamTraits& traits)
    : traits_(traits)
{
}

// A negative outputs admits no total at all, not even 0.
bool BeamArray::HoldsTotal(int total, int outputs) { return total >= 0 && total <= std::min(outputs, kMaxElements); }

std::optional<BeamCounts> BeamArray::KeepCounts(int total, int first, int second, int outputs)
{
    if (!HoldsTotal(total, outputs))
        return std::nullopt;
    // The first beam takes the whole array when its count is out of range or would leave fewer
    // than kMinSecondBeam elements. second is not looked at then, even if negative.
    if (first <= 0 || first > total || total - first < kMinSecondBeam)
        return BeamCounts{total, 0};
    if (second < 0)
        return std::nullopt;
    // With total 8, first 5 and second 6, the second beam is cut to 3, provided 3 reaches
    // kMinSecondBeam.
    return BeamCounts{first, std::min(second, total - first)};
}

std::vector<BeamWrite> BeamArray::Steer(const IntReader& ints, const FloatReader& floats, int outputs)
{
    std::vector<BeamWrite> writes;
    const std::optional<int> total = ints(kArrayId, kTotalSid);
    if (!total || !HoldsTotal(*total, outputs))
        return writes;
    outputs = std::clamp(outputs, 0, kMaxElements);
    // Each output gets at most one delay and one gain.
    writes.reserve(2 * size_t(outputs));
    int remaining = *total;
    int output = 0;
    // Held across both beams, so BeamLists and WidthLimits never see a half-finished setup. The
    // readers are called under this lock.
    std::lock_guard lock(csBeams);
    for (int beam = 0; beam < 2; ++beam)
        if (!SteerBeam(beam, ints, floats, outputs, remaining, output, writes))
            break;
    return writes;
}

// Beam 1 reads sub-ids 12 .. 18 of B, beam 2 sub-ids 22 .. 28.
std::optional<BeamArray::BeamParameters> BeamArray::Parameters(int beam, const IntReader& ints,
                                                               const FloatReader& floats) const
{
    const int b = traits_.beamId;
    const int s0 = beam == 0 ? 16 : 26;
    const std::optional<float> length = floats(b, s0 + 1);
    const std::optional<float> angle = floats(b, s0 - 4);
    const std::optional<float> width = floats(b, s0 - 3);
    const std::optional<int> level = ints(b, s0 + 2);
    // Without an offset in use, 0 stands in so that the completeness check below passes without
    // reading the device.
    const std::optional<int> offset = traits_.usesOffset ? ints(b, s0 - 2) : std::optional<int>(0);
    if (!length || !angle || !width || !level || !offset)
        return std::nullopt;
    return BeamParameters{*length, *angle, *width, *level, *offset};
}

// The outputs of a beam follow those of the beam before it until the array's elements run out.
// A count of 0 skips the beam; a beam whose parameters the device cannot hold writes nothing but
// still moves the next beam on, as does one the calculator refuses.
bool BeamArray::SteerBeam(int beam, const IntReader& ints, const FloatReader& floats, int outputs, int& remaining,
                          int& output, std::vector<BeamWrite>& writes)
{
    const int s0 = beam == 0 ? 16 : 26;
    const std::optional<int> count = ints(traits_.beamId, s0);
    if (!count || !IsCount(*count)) {
        SV_LOG(base::LogNote, "BeamArray::Steer: beam ", beam + 1, " has no count of elements");
        // Without a count the start of the next beam is unknown, so steering ends; writes already
        // collected are kept.
        return false;
    }
    int n = *count;
    if (n == 0)
        return true;
    // The calculator is still set up below, with a count of 0.
    if (remaining == 0)
        n = 0;
    const std::optional<BeamParameters> parameters = Parameters(beam, ints, floats);
    if (!parameters) {
        SV_LOG(base::LogNote, "BeamArray::Steer: beam ", beam + 1, " holds a value no beam takes; not steered");
        // The position moves on, but remaining does not, since no element was steered.
        output = std::min(output + n, kMaxElements);
        return true;
    }
    maths::BeamSteeringClass& calc = beams_[size_t(beam)];
    // The calculator gets the beam's full count even if fewer elements remain. With a total of 8
    // and two beams of 5, the second is computed for 5 but written only to outputs 5, 6 and 7.
    calc.SetCount(n);
    calc.SetLength(parameters->length);
    calc.SetSteeringAngle(parameters->angle);
    calc.SetLevel(parameters->level);
    calc.SetWidthAngle(parameters->width);
    if (traits_.usesOffset)
        calc.SetOffset(parameters->offset);
    std::vector<float> delays, gains;
    calc.GetDelayParam(delays);
    calc.GetGainParam(gains);
    // The calculator may return shorter lists than asked for; none are indexed past their end.
    const size_t elements = std::min({size_t(n), delays.size(), gains.size()});
    for (size_t i = 0; i < elements && remaining != 0; ++i) {
        const int k = output + int(i);
        // Needed besides remaining: after an unsteered first beam of 5 on 8 outputs, the second
        // starts at 5 with all its elements still remaining.
        if (k >= outputs)
            break;
        // A delayRate of 0 or less means no delay writes, only gains.
        const std::optional<int> delay = Truncated(double(delays[i]) * traits_.delayRate, INT_MIN, INT_MAX);
        if (traits_.delayRate > 0 && delay)
            writes.push_back({kDelayId, k + 14, *delay, k});
        // log10 needs a positive number, so zero, negative and NaN gains take the floor. The
        // result is in tenths of a dB: 0.5 gives -60.2, written as -60, and 10 gives 200, limited
        // to 150.
        const float g = gains[i] > 0 ? gains[i] : traits_.gainFloor;
        if (const std::optional<int> tenths = Truncated(200.0 * std::log10(double(g)), kMinGainTenths, kMaxGainTenths))
            writes.push_back({kGainId, 10 * (k + 1), *tenths, k});
        --remaining;
    }
    output = std::min(output + n, kMaxElements);
    return true;
}

void BeamArray::BeamLists(int beam, std::vector<float>& delays, std::vector<float>& gains)
{
    // These are the calculator's own values, before the gain floor, limits and unit conversion
    // that Steer applies. Any beam other than 0 means the second.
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

/*
 * Turns the geometry and settings of one beam into a delay and a gain per element. The setters
 * store their value, converted where needed, and compute nothing; GetDelayParam and GetGainParam
 * run the matching calculation, so setters may be called in any order before them. Gains take the
 * longer path: width angle to side-lobe level, side-lobe level to taper, then shift and level
 * factor. The element count is checked where it is used, not where it is set.
 */
#include "maths/BeamSteering.h"

#include "base/Log.h"
#include "maths/BeamField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace maths {

namespace {
constexpr float kPiF = 3.1415925f;
constexpr float kTwoPiF = 6.2831850f;
} // namespace

// out must have room for n floats. The result of ChebyshevWeights is judged by the size of the
// vector it leaves, not by its return value.
void ChebyshevTaper(float* out, int n, float sideLobeDb)
{
    std::vector<float> weights;
    BeamField::ChebyshevWeights(n, sideLobeDb, weights);
    // Outside the taper's range the weights stay uniform.
    if (weights.size() != size_t(std::max(n, 0)))
        weights.assign(size_t(std::max(n, 0)), 1.0f);
    std::copy(weights.begin(), weights.end(), out);
}

BeamSteeringClass::BeamSteeringClass() { Calculate_Delay(); }

BeamSteeringClass::~BeamSteeringClass() = default;

int BeamSteeringClass::SetLength(float metres)
{
    length_ = metres;
    return 0;
}

int BeamSteeringClass::SetCount(int elements)
{
    count_ = elements;
    return 0;
}

int BeamSteeringClass::SetSteeringAngle(float degrees)
{
    steeringDeg_ = degrees;
    return 0;
}

int BeamSteeringClass::SetWidthAngle(float degrees)
{
    widthRad_ = degrees * kPiF / 180.0f;
    return 0;
}

// Tenths of a dB over 200 is dB over 20, an amplitude factor: -60 is -6 dB and gives about 0.5.
int BeamSteeringClass::SetLevel(int tenthsDb)
{
    level_ = float(std::pow(10.0, double(float(tenthsDb) / 200.0f)));
    return 0;
}

int BeamSteeringClass::SetOffset(int percent)
{
    offset_ = float(percent) * 0.01f;
    return 0;
}

// A bad count leaves the former delays_ in place, which is why GetDelayParam checks the count
// itself before copying them.
void BeamSteeringClass::Calculate_Delay()
{
    const int n = count_;
    if (!CountValid(n)) {
        SV_LOG(base::LogNote, "BeamSteeringClass::Calculate_Delay: Error N=", n);
        return;
    }
    const float spacing = length_ / float(n);
    // The sine of the absolute angle keeps the delays from going negative; the sign of the angle
    // picks the end that waits. With 8 elements on 1 m at 30 degrees, spacing is 0.125 m and the
    // delays run from 0 to 7 * 0.125 * 0.5 / 340, about 1.29 ms.
    const float s = float(std::sin(double(2.0f * std::fabs(steeringDeg_) * kPiF / 360.0f)));
    delays_.assign(size_t(n), 0.0f);
    for (int j = 0; j < n; ++j) {
        // A positive angle delays the far end; otherwise the first element waits longest.
        const int i = steeringDeg_ > 0 ? j : n - 1 - j;
        delays_[size_t(j)] = float(i) * spacing * s / speedOfSound_;
    }
}

void BeamSteeringClass::Calculate_Gain()
{
    const int n = count_;
    if (!CountValid(n)) {
        SV_LOG(base::LogNone, "BeamSteeringClass::Calculate_Gain: Error N=", n);
        return;
    }
    const float s = float(std::sin(double(widthRad_)));
    const float lambda = speedOfSound_ / frequency_;
    // Half the wave number, so u is half the phase step between neighbours at the width angle. For
    // 8 elements on 1 m, 30 degrees and 1500 Hz, u is about 0.87, x0 about 1.51 and the side-lobe
    // level about 53 dB.
    const float kappa = (kTwoPiF / lambda) * 0.5f;
    const float spacing = length_ / float(n);
    const float u = s * kappa * spacing;
    // Main-lobe edge mapped onto the Chebyshev polynomial; below 1 (too wide a beam for the
    // column) or for one element there is no taper.
    const float x0 = float(std::cos(double(kPiF / (2.0f * float(n - 1))))) * (1.0f / float(std::cos(double(u))));
    const double r = n > 1 && x0 >= 1.0f ? ChebyshevT(n - 1, double(x0)) : 0.0;
    sideLobeDb_ = r > 0 ? float(20.0 * std::log10(r)) : 0.0f;
    taper_.assign(size_t(n), 1.0f);
    // At 3 dB or less, or when the polynomial overflowed, the uniform taper assigned above stays.
    if (sideLobeDb_ > 3.0f && std::isfinite(sideLobeDb_))
        ChebyshevTaper(taper_.data(), n, sideLobeDb_);
}

void BeamSteeringClass::GetDelayParam(std::vector<float>& out)
{
    out.clear();
    if (!CountValid(count_)) {
        SV_LOG(base::LogNote, "BeamSteeringClass::GetDelayParam: Error N=", count_);
        return;
    }
    Calculate_Delay();
    out = delays_;
}

void BeamSteeringClass::GetGainParam(std::vector<float>& out)
{
    out.clear();
    const int n = count_;
    if (!CountValid(n)) {
        SV_LOG(base::LogNote, "BeamSteeringClass::GetGainParam: Error N=", n);
        return;
    }
    out.assign(size_t(n), 0.0f);
    Calculate_Gain();
    // The offset slides the taper along the column; elements it leaves behind get nothing.
    const long shift = std::clamp(std::lround(float(n / 2) * offset_), -long(n), long(n));
    // With 8 elements and an offset of 50 percent the shift is 2: elements 0 and 1 stay 0 and
    // element 2 gets taper_[0].
    for (long i = 0; i < n; ++i) {
        const long from = i - shift;
        if (from >= 0 && from < n)
            out[size_t(i)] = taper_[size_t(from)] * level_;
    }
}

void BeamSteeringClass::GetWidthLimits(int& minimum, int& maximum) const
{
    struct Limits {
        int below;
        int minimum;
        int maximum;
    };
    static constexpr Limits kLimits[] = {{8, 26, 60}, {16, 17, 60}, {24, 10, 35}, {32, 5, 25}};
    // Rows ascend and the first match wins, so 8 elements fall into the second row, 17 to 60
    // degrees; 32 or more reach the values after the loop.
    for (const Limits& limits : kLimits)
        if (count_ < limits.below) {
            minimum = limits.minimum;
            maximum = limits.maximum;
            return;
        }
    minimum = 3;
    maximum = 20;
}

} // namespace maths

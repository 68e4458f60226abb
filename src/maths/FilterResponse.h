#pragma once

// Magnitude responses of the analogue prototype filters shown by the equaliser and crossover
// diagrams, the response grid and the straight-line interpolation of handle curves. Pure
// functions, no GUI; responses never come out as NaN or infinity.

#include "maths/DiagramValue.h"

#include <optional>
#include <vector>

namespace maths {

// Floor of a response in dB, used where the magnitude is 0 (a zero of the filter).
inline constexpr float kResponseFloorDb = -200.0f;

// Equaliser band types.
enum IirFilterType : int {
    IIR_PEAKEQ = 1,
    IIR_HP2O = 2,
    IIR_TP2O = 3,
    IIR_HISHELV = 4,
    IIR_LOSHELV = 5,
    IIR_HP1O = 6,
    IIR_TP1O = 7,
    IIR_HISHELV_Q = 10,
    IIR_LOSHELV_Q = 11,
    IIR_NOTCH = 12,
    IIR_ALLPASS1 = 13,
    IIR_ALLPASS2 = 14,
    IIR_BANDPASS = 15,
    IIR_NOTCHOO = 16,
    IIR_GAIN = 1001,
};

bool IsIirFilterType(int type);
const char* IirFilterName(int type); // null for a type without a name (15) or unknown type

// |H| of an equaliser band at the normalised frequency omega = f/f0; gain in dB.
float IirMagnitude(int type, float omega, float gainDb, float q);

// Response in dB of an equaliser band at frequency f, or nothing when the band cannot be
// evaluated there (f0 or q not positive, non-finite input). GAIN adds its gain directly.
std::optional<float> IirResponseDb(int type, float f, float f0, float gainDb, float q);

// One equaliser band with what its response needs worked out once (the amplitude of its gain),
// for evaluating it at many frequencies: each point gives what IirResponseDb gives.
class IirBand {
public:
    IirBand(int type, float f0, float gainDb, float q);

    std::optional<float> ResponseDb(float f) const;
    // Adds the response to the y of every point of response whose x it can be evaluated at.
    void AddTo(DiagramValues& response) const;

private:
    enum class Kind { Gain, Flat, Filter, None };
    float magnitude(float omega) const;

    int type_;
    float f0_;
    float gainDb_;
    float q_;
    Kind kind_;
    // 10^(|G|/20) for the types mirrored for cuts, 10^(G/20) for NOTCH and band-pass.
    float amplitude_ = 1;
};

// Crossover types 1..26, 30, 31 ("BSTP6" .. "HMHP48").
bool IsXOverFilterType(int type);
const char* XOverFilterName(int type);
float XOverMagnitude(int type, float omega);
std::optional<float> XOverResponseDb(int type, float f, float f0);
// Adds the response of a crossover stage to the y of every point where it can be evaluated.
void AddXOverResponse(int type, float f0, DiagramValues& response);

// 20·log10(magnitude), floored at kResponseFloorDb; nothing for a NaN magnitude.
std::optional<float> MagnitudeToDb(double magnitude);

// x positions of a response grid of `points` points from lo upwards, the last one a step below
// hi; logarithmic spacing needs lo > 0 and hi > 0 and falls back to linear spacing otherwise.
std::vector<float> ResponseGrid(float lo, float hi, int points, bool log);

// Adds the straight-line interpolation of the curve through `handles` to every response point
// with xa <= x < xb between two consecutive handles; a single handle adds its y everywhere.
void AddInterpolatedCurve(const DiagramValues& handles, DiagramValues& response);

// Slope above the threshold of a level curve of ratio r: tan(atan(1/r) - pi/4), with rmax in
// place of 1/0.
float LevelCurveSlope(float ratio, float rmax);

} // namespace maths

#pragma once

// Delays and gains of one beam of a steered line array: the delays tilt the wavefront towards
// the steering angle, the gains give the beam its width through a Dolph-Chebyshev taper, scaled
// by the beam's level and slid along the column by its offset. No GUI, no device.

#include <vector>

namespace maths {

// Dolph-Chebyshev weights of n points for a side-lobe level of sideLobeDb, symmetric, largest
// weight 1.0, into out[0 .. n-1]. n of 2 or more.
void ChebyshevTaper(float* out, int n, float sideLobeDb);

class BeamSteeringClass {
public:
    static constexpr int kMaxCount = 64;

    BeamSteeringClass();
    virtual ~BeamSteeringClass();

    int SetLength(float metres);
    int SetCount(int elements);
    int SetSteeringAngle(float degrees);
    int SetWidthAngle(float degrees);
    // Tenths of a dB.
    int SetLevel(int tenthsDb);
    // Percent of half the column.
    int SetOffset(int percent);

    void Calculate_Delay();
    void Calculate_Gain();
    // Seconds per element; empty when the count is outside 1 .. 64.
    void GetDelayParam(std::vector<float>& out);
    // The taper shifted by the offset and scaled by the level; empty when the count is outside
    // 1 .. 64.
    void GetGainParam(std::vector<float>& out);
    // The width angles (degrees) a beam of this many elements can form.
    void GetWidthLimits(int& minimum, int& maximum) const;

    int GetCount() const { return count_; }
    float GetLevelFactor() const { return level_; }
    float GetSideLobeLevel() const { return sideLobeDb_; }

private:
    static bool CountValid(int n) { return n >= 1 && n <= kMaxCount; }

    float speedOfSound_ = 340.0f;
    float length_ = 1.0f;
    int count_ = 8;
    float frequency_ = 1500.0f;
    float steeringDeg_ = 0.0f;
    float widthRad_ = 0.0f;
    float level_ = 1.0f;
    float offset_ = 0.0f;
    float sideLobeDb_ = 0.0f;
    std::vector<float> delays_;
    std::vector<float> taper_;
};

} // namespace maths

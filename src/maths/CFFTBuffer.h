#pragma once

// A sample buffer that knows its sample rate and whether it holds a spectrum; the operand of
// the FFT helper. No GUI.

#include <cstddef>
#include <vector>

namespace maths {

class CFFTBuffer {
public:
    enum Mode { Samples = 0, FullSpectrum = 1, HalfSpectrum = 2 };
    static constexpr int kDefaultRate = 48000;

    explicit CFFTBuffer(int rate = kDefaultRate);

    void Clear();
    float* Get(int i);                 // the scratch cell when i is out of range
    const float* Get(int i) const;
    float* GetData();                  // null when empty
    const float* GetData() const;
    int GetCount() const { return static_cast<int>(samples.size()); }

    void Append(const std::vector<float>& values);
    void Append(float value);
    void Append(float value, int copies);
    void SetCount(int n);
    void Scale(float x);
    int CopyRange(CFFTBuffer& out, int start, int len) const;
    void CopyTo(std::vector<float>& out) const;

    int SetSampleRate(int rate);
    int GetSampleRate() const { return rate; }
    void SetMode(int m) { mode = m; }
    int GetMode() const { return mode; }
    float GetResolution() const;
    void ToDB(float k);

private:
    std::vector<float> samples;
    int rate;
    int mode = Samples;
    mutable float scratch = 0;
};

} // namespace maths

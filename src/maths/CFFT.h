#pragma once

// In-place radix-2 FFT over a real and an imaginary buffer, used to turn FIR coefficients into
// frequency responses and magnitude responses back into impulse responses. No GUI.

#include "maths/CFFTBuffer.h"

#include <cstdint>

namespace maths {

class CFFT {
public:
    // Largest transform length; longer requests are refused (coefficient sets are far shorter).
    static constexpr int kMaxLength = 1 << 24;

    int Forward(const CFFTBuffer& source, int start, int len);
    std::uint8_t Inverse(const CFFTBuffer& re, const CFFTBuffer& im);
    void GetMagnitude(CFFTBuffer& out, bool half) const;
    int MagnitudeToImpulse(const CFFTBuffer& magnitude, CFFTBuffer& out);

    // Smallest power of two not below n (n >= 1).
    static int NextPowerOfTwo(int n);

    const CFFTBuffer& Real() const { return real; }
    const CFFTBuffer& Imaginary() const { return imag; }

private:
    void Transform(bool inverse);
    void PadToPowerOfTwo();

    CFFTBuffer real;
    CFFTBuffer imag;
};

} // namespace maths

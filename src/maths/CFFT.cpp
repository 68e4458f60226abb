/*
 * Runs a radix-2 transform in place on the two member buffers. Forward and Inverse check their
 * input, load the buffers, pad them with zeros to a power of two and call Transform; the result
 * stays there for GetMagnitude, Real and Imaginary until the next run overwrites it. Forward
 * leaves the sums unscaled and Inverse divides by the padded length. MagnitudeToImpulse builds a
 * spectrum and goes through Inverse, so it replaces the held result too.
 */
#include "maths/CFFT.h"

#include <cmath>
#include <utility>

namespace maths {
namespace {

constexpr float kTwoPiF = 6.2831855f;
constexpr float kPiF = 3.1415927f;

bool IsPowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0; }

} // namespace

// Starting from n - 1 lets a power of two map to itself: 8 becomes 7, then 8 again. For 5, the
// bits of 4 are smeared down to 7, which gives 8.
int CFFT::NextPowerOfTwo(int n)
{
    unsigned v = static_cast<unsigned>(n - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

void CFFT::PadToPowerOfTwo()
{
    const int count = real.GetCount();
    if (!IsPowerOfTwo(count))
        real.SetCount(count < 2 ? 2 : NextPowerOfTwo(count));
    imag.SetCount(real.GetCount());
}

// A negative len means up to the end of the source. The checks precede the copy, so a refused call
// leaves the previous spectrum untouched.
int CFFT::Forward(const CFFTBuffer& source, int start, int len)
{
    const int count = source.GetCount();
    if (count == 0 || len == 0)
        return -1;
    if (start < 0 || start >= count)
        return -2;
    if (len > 0 && count - start < len)
        return -3;
    if ((len < 0 ? count - start : len) > kMaxLength)
        return -3;
    if (source.CopyRange(real, start, len) == 0)
        return -4;
    imag.Clear();
    PadToPowerOfTwo();
    Transform(false);
    return 0;
}

std::uint8_t CFFT::Inverse(const CFFTBuffer& re, const CFFTBuffer& im)
{
    if (re.GetCount() != im.GetCount())
        return 255;
    if (re.GetCount() == 0)
        return 254;
    if (re.GetCount() > kMaxLength)
        return 255;
    real = re;
    imag = im;
    PadToPowerOfTwo();
    Transform(true);
    // The count is read after padding: 6 input values are scaled by 1/8, not 1/6.
    const float scale = 1.0f / real.GetCount();
    real.Scale(scale);
    imag.Scale(scale);
    return 0;
}

void CFFT::Transform(bool inverse)
{
    const int n = real.GetCount();
    float* re = real.GetData();
    float* im = imag.GetData();
    if (n < 2 || !re || !im)
        return;
    // Bit-reversal order: j counts up from the top bit, so for n = 8 index 1 pairs with 4 and 3
    // with 6. The test i < j swaps a pair once; a second swap would undo it.
    for (int i = 1, j = 0; i < n - 1; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const float sign = inverse ? 1.0f : -1.0f;
    // h is half the block size and doubles per pass; the butterfly combines the entries q and q +
    // h, which are already transforms of length h.
    for (int h = 1; h < n; h <<= 1) {
        const int b = 2 * h;
        const float delta = sign * kTwoPiF / b;
        float angle = 0;
        for (int j = 0; j < h; ++j, angle += delta) {
            const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
            const float d = static_cast<float>(std::sin(static_cast<double>(angle)));
            for (int q = j; q < n; q += b) {
                const int r = q + h;
                const float tr = re[r] * c - im[r] * d;
                const float ti = re[r] * d + im[r] * c;
                re[r] = re[q] - tr;
                im[r] = im[q] - ti;
                re[q] += tr;
                im[q] += ti;
            }
        }
    }
}

// The half form keeps bins 0 to n/2 - 1, and its mode lets GetResolution count the dropped half.
void CFFT::GetMagnitude(CFFTBuffer& out, bool half) const
{
    const int n = half ? real.GetCount() / 2 : real.GetCount();
    out.SetMode(half ? CFFTBuffer::HalfSpectrum : CFFTBuffer::FullSpectrum);
    out.SetSampleRate(real.GetSampleRate());
    out.SetCount(n);
    for (int k = 0; k < n; ++k) {
        const double re = *real.Get(k), im = *imag.Get(k);
        *out.Get(k) = static_cast<float>(std::sqrt(re * re + im * im));
    }
}

int CFFT::MagnitudeToImpulse(const CFFTBuffer& magnitude, CFFTBuffer& out)
{
    const int m = magnitude.GetCount();
    // The limit is halved because the spectrum is twice as long. Here out ends up empty though the
    // return value is 0, so callers must look at its count.
    if (m == 0 || m > kMaxLength / 2) {
        out.Clear();
        return 0;
    }
    const int total = 2 * m;
    const float f = static_cast<float>((total - 1.0) / total);
    CFFTBuffer re(magnitude.GetSampleRate()), im(magnitude.GetSampleRate());
    re.SetCount(total);
    im.SetCount(total);
    for (int k = 0; k < total; ++k) {
        const bool lower = k < m;
        const float mag = lower ? *magnitude.Get(k) : *magnitude.Get(total - 1 - k);
        // Linear phase equal to a delay of (total - 1) / 2 samples: for m = 4, total is 8, f is
        // 0.875 and the delay is 3.5 samples, the middle of the impulse.
        const float phi = lower ? k * -kPiF * f : (total - k) * kPiF * f;
        *re.Get(k) = mag * static_cast<float>(std::cos(static_cast<double>(phi)));
        *im.Get(k) = mag * static_cast<float>(std::sin(static_cast<double>(phi)));
    }
    Inverse(re, im);
    out = real;
    // The impulse keeps the rate of the magnitude response it was built from.
    out.SetSampleRate(magnitude.GetSampleRate());
    out.SetMode(CFFTBuffer::Samples);
    return 0;
}

} // namespace maths

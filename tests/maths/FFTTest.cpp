/*
 * Checks the CFFT transform and the buffer class that carries its samples. Forward pads its input
 * to a power of two and leaves the result in Real and Imaginary, from which GetMagnitude derives a
 * full or half spectrum, so it has to run before these are read. The forward direction is compared
 * with a directly summed transform, the inverse by a round trip. Failures come back as nonzero
 * codes, and the tests check these together with the buffer state.
 */
#include "maths/CFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace maths {
namespace {

// The sum runs over the given samples only, which equals padding them with zeros up to n. It
// applies no scaling, so it also fixes the sign and scale expected of Forward.
std::vector<std::complex<double>> NaiveDft(const std::vector<float>& x, int n)
{
    std::vector<std::complex<double>> out(n);
    for (int k = 0; k < n; ++k) {
        for (int t = 0; t < static_cast<int>(x.size()); ++t)
            out[k] += static_cast<double>(x[t]) * std::polar(1.0, -2 * std::numbers::pi * k * t / n);
    }
    return out;
}

// The seed is fixed by the caller, so a failing case can be repeated with the same samples.
CFFTBuffer RandomBuffer(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1, 1);
    CFFTBuffer b;
    for (int i = 0; i < n; ++i)
        b.Append(dist(rng));
    return b;
}

TEST(CFFT, ForwardMatchesNaiveDft)
{
    for (int n : {2, 8, 64, 1000}) {
        const CFFTBuffer source = RandomBuffer(n, static_cast<unsigned>(n));
        CFFT fft;
        ASSERT_EQ(fft.Forward(source, 0, -1), 0);
        const int padded = CFFT::NextPowerOfTwo(std::max(n, 2));
        ASSERT_EQ(fft.Real().GetCount(), padded);
        std::vector<float> samples;
        source.CopyTo(samples);
        const auto reference = NaiveDft(samples, padded);
        for (int k = 0; k < padded; ++k) {
            // Rounding errors add up over the samples, so the tolerance grows with n.
            EXPECT_NEAR(*fft.Real().Get(k), reference[k].real(), 2e-4 * n) << n << " bin " << k;
            EXPECT_NEAR(*fft.Imaginary().Get(k), reference[k].imag(), 2e-4 * n) << n << " bin " << k;
        }
    }
}

TEST(CFFT, InverseAfterForwardGivesSamplesBackThenZeros)
{
    const CFFTBuffer source = RandomBuffer(100, 7);
    CFFT forward;
    ASSERT_EQ(forward.Forward(source, 0, -1), 0);
    CFFT inverse;
    ASSERT_EQ(inverse.Inverse(forward.Real(), forward.Imaginary()), 0);
    // The 100 samples were padded to 128. The round trip returns them at their original size,
    // followed by 28 zeros.
    ASSERT_EQ(inverse.Real().GetCount(), 128);
    for (int i = 0; i < 128; ++i) {
        EXPECT_NEAR(*inverse.Real().Get(i), i < 100 ? *source.Get(i) : 0.0f, 1e-5f) << i;
        EXPECT_NEAR(*inverse.Imaginary().Get(i), 0.0f, 1e-5f) << i;
    }
}

TEST(CFFT, ImpulseGivesFlatSpectrum)
{
    CFFTBuffer impulse;
    impulse.Append(1.0f);
    impulse.Append(0.0f, 255);
    CFFT fft;
    ASSERT_EQ(fft.Forward(impulse, 0, -1), 0);
    CFFTBuffer magnitude;
    fft.GetMagnitude(magnitude, false);
    ASSERT_EQ(magnitude.GetCount(), 256);
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(*magnitude.Get(k), 1.0f, 1e-6f) << k;
}

TEST(CFFT, ForwardPaddingAndErrors)
{
    struct Row {
        int samples, start, len, result, count;
    };
    // A length of -1 means up to the end. An empty source or a length of 0 gives -1, a start at
    // the end gives -2, and a range running past the end gives -3, as 4 + 5 exceeds 8.
    const Row rows[] = {
        {3, 0, -1, 0, 4}, {1, 0, -1, 0, 2}, {8, 0, 8, 0, 8},  {8, 2, 4, 0, 4},
        {0, 0, -1, -1, 0}, {8, 0, 0, -1, 0}, {8, 8, -1, -2, 0}, {8, 4, 5, -3, 0},
    };
    for (const Row& r : rows) {
        CFFT fft;
        const int result = fft.Forward(RandomBuffer(r.samples, 1), r.start, r.len);
        EXPECT_EQ(result, r.result) << r.samples << " " << r.start << " " << r.len;
        EXPECT_EQ(fft.Real().GetCount(), r.count);
    }
    CFFTBuffer a, b;
    a.Append(1.0f);
    CFFT fft;
    // Parts of different length give 255, two empty ones 254.
    EXPECT_EQ(fft.Inverse(a, b), 255);
    EXPECT_EQ(fft.Inverse(b, b), 254);
}

TEST(CFFT, HalfMagnitudeKeepsResolution)
{
    CFFTBuffer source(8000);
    source.Append(0.5f, 8);
    CFFT fft;
    ASSERT_EQ(fft.Forward(source, 0, -1), 0);
    CFFTBuffer full, half;
    fft.GetMagnitude(full, false);
    fft.GetMagnitude(half, true);
    EXPECT_EQ(half.GetCount(), 4);
    EXPECT_EQ(half.GetMode(), CFFTBuffer::HalfSpectrum);
    EXPECT_EQ(full.GetMode(), CFFTBuffer::FullSpectrum);
    EXPECT_EQ(half.GetSampleRate(), 8000);
    // Eight samples at 8000 Hz give bins of 1000 Hz. The half spectrum holds four values, so
    // dividing the rate by its count would wrongly give 2000; the mode tells the two apart.
    EXPECT_FLOAT_EQ(half.GetResolution(), 1000.0f);
    EXPECT_FLOAT_EQ(full.GetResolution(), 1000.0f);
}

TEST(CFFT, MagnitudeToImpulseIsLinearPhaseAndKeepsRate)
{
    CFFTBuffer flat(96000);
    flat.Append(1.0f, 64);
    // As a half spectrum, 64 bins stand for an impulse of 128 samples.
    flat.SetMode(CFFTBuffer::HalfSpectrum);
    CFFT fft;
    CFFTBuffer impulse;
    ASSERT_EQ(fft.MagnitudeToImpulse(flat, impulse), 0);
    ASSERT_EQ(impulse.GetCount(), 128);
    EXPECT_EQ(impulse.GetSampleRate(), 96000);
    int peak = 0;
    for (int i = 1; i < impulse.GetCount(); ++i) {
        if (std::fabs(*impulse.Get(i)) > std::fabs(*impulse.Get(peak)))
            peak = i;
    }
    // Linear phase puts the peak of a flat spectrum in the middle of the impulse, not at its
    // start.
    EXPECT_NEAR(peak, 64, 1);
    CFFTBuffer empty;
    // An empty magnitude counts as success and clears the impulse left from the call before.
    EXPECT_EQ(fft.MagnitudeToImpulse(empty, impulse), 0);
    EXPECT_EQ(impulse.GetCount(), 0);
}

TEST(CFFTBuffer, AccessScaleCopyAndDecibels)
{
    CFFTBuffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    b.Append({1.0f, 10.0f, 0.0f});
    *b.Get(-1) = 99; // the scratch cell, not memory before the samples
    *b.Get(3) = 99;
    EXPECT_EQ(*b.Get(0), 1.0f);
    EXPECT_EQ(*b.Get(2), 0.0f);
    CFFTBuffer copy;
    EXPECT_EQ(b.CopyRange(copy, 1, 2), 2);
    EXPECT_EQ(*copy.Get(0), 10.0f);
    EXPECT_EQ(b.CopyRange(copy, 3, 1), 0);
    // A range that reaches past the end copies nothing at all; it is not shortened to the one
    // sample left.
    EXPECT_EQ(b.CopyRange(copy, 2, 2), 0);
    b.ToDB(20);
    std::vector<float> out;
    b.CopyTo(out);
    // The factor 20 multiplies the base-10 logarithm: 10 becomes 20 dB, and zero gets the finite
    // floor of -4000.
    EXPECT_EQ(out, (std::vector<float>{0, 20, -4000}));
    b.Scale(0.5f);
    EXPECT_EQ(*b.Get(1), 10.0f);
    EXPECT_EQ(b.SetSampleRate(0), -1);
    // A rejected rate leaves the one already set, here the default.
    EXPECT_EQ(b.GetSampleRate(), 48000);
    EXPECT_EQ(b.SetSampleRate(44100), 0);
    b.SetCount(-5);
    EXPECT_EQ(b.GetCount(), 0);
}

} // namespace
} // namespace maths

/*
 * Checks the Chebyshev taper and the column calculator that turns a count, a length, a width and a
 * steering angle into a gain and a delay for each element. The taper is tested in two independent
 * ways: against a window built through a Fourier transform, and by searching its array factor for
 * side lobes. The calculator's gains are then held against the same window, at the side-lobe level
 * that the calculator itself reports. Several tests change one setting on the same object and ask
 * again, so results must follow the current settings.
 */
#include "maths/BeamSteering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace maths {
namespace {


// The Dolph-Chebyshev window by another road: the Chebyshev polynomial sampled on the unit
// circle and taken back by a discrete Fourier transform, as signal-processing libraries do.
std::vector<double> ReferenceWindow(int n, double sideLobeDb)
{
    // The order is zero for a single element and beta would divide by it, so n must be at least 2.
    const double order = n - 1;
    // Beta is the point where the polynomial of this order reaches the wanted ratio of main lobe
    // to side lobes; 20 dB means a ratio of 10.
    const double beta = std::cosh(std::acosh(std::pow(10.0, sideLobeDb / 20)) / order);
    std::vector<std::complex<double>> p(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double x = beta * std::cos(std::numbers::pi * k / n);
        double t = 0;
        // Between -1 and 1 the polynomial is a cosine and swings within that range, which makes
        // the side lobes equal. Outside, acos has no real value, so the cosh form takes over. For
        // x below -1 the sign depends on the order: an even n has an odd order and gives a
        // negative value.
        if (x > 1)
            t = std::cosh(order * std::acosh(x));
        else if (x < -1)
            t = (n % 2 ? 1.0 : -1.0) * std::cosh(order * std::acosh(-x));
        else
            t = std::cos(order * std::acos(x));
        // With an even n the middle of the window falls between two samples. The phase factor
        // shifts it by half a sample, so that the transform comes out real.
        p[size_t(k)] = n % 2 ? std::complex<double>(t) : t * std::polar(1.0, std::numbers::pi * k / n);
    }
    std::vector<double> spectrum(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m) {
        std::complex<double> sum;
        for (int k = 0; k < n; ++k)
            sum += p[size_t(k)] * std::polar(1.0, -2 * std::numbers::pi * m * k / n);
        spectrum[size_t(m)] = sum.real();
    }
    std::vector<double> w;
    // The transform has its centre at index 0, so one half is read outwards and mirrored. For n =
    // 5 the order is 2 1 0 1 2; for n = 4 it is 2 1 1 2, where index 0 is left out.
    if (n % 2) {
        const int half = (n + 1) / 2;
        for (int m = half - 1; m > 0; --m)
            w.push_back(spectrum[size_t(m)]);
        for (int m = 0; m < half; ++m)
            w.push_back(spectrum[size_t(m)]);
    } else {
        const int half = n / 2 + 1;
        for (int m = half - 1; m > 0; --m)
            w.push_back(spectrum[size_t(m)]);
        for (int m = 1; m < half; ++m)
            w.push_back(spectrum[size_t(m)]);
    }
    // Both windows are compared with their largest weight at 1, so the scale of the transform
    // drops out.
    const double peak = *std::max_element(w.begin(), w.end());
    for (double& v : w)
        v /= peak;
    return w;
}

TEST(ChebyshevTaper, MatchesTheFourierWindowForEveryCountAndLevel)
{
    for (int n = 2; n <= 64; ++n) {
        for (int level = 10; level <= 80; level += 5) {
            std::vector<float> w(static_cast<size_t>(n));
            // The taper writes into memory owned by the caller, which must already hold n floats.
            ChebyshevTaper(w.data(), n, float(level));
            const std::vector<double> ref = ReferenceWindow(n, level);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(w[size_t(i)], ref[size_t(i)], 2e-5) << n << " elements, " << level << " dB, " << i;
        }
    }
}

// Largest side lobe of the weights' array factor, in dB below the main lobe.
double HighestSideLobeDb(const std::vector<float>& w)
{
    const auto factor = [&w](double psi) {
        std::complex<double> sum;
        double peak = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            sum += double(w[i]) * std::polar(1.0, psi * double(i));
            peak += w[i];
        }
        return 20 * std::log10(std::abs(sum) / peak);
    };
    const int steps = 6000;
    // The starting value of -1000 is returned when no lobe is found, and that fails the tolerance
    // in the test instead of passing unnoticed.
    double highest = -1000, before = factor(0), here = factor(std::numbers::pi / steps);
    std::vector<double> lobes;
    for (int k = 2; k <= steps; ++k) {
        const double next = factor(std::numbers::pi * k / steps);
        // The main lobe peaks at psi = 0, the first sample, which is not tested as a candidate.
        if (here > before && here > next)
            lobes.push_back(here);
        before = here;
        here = next;
    }
    for (double lobe : lobes)
        highest = std::max(highest, lobe);
    return highest;
}

TEST(ChebyshevTaper, SideLobesSitAtTheRequestedLevel)
{
    for (int n : {5, 12, 33, 64})
        for (float level : {10.0f, 45.0f, 80.0f}) {
            std::vector<float> w(static_cast<size_t>(n));
            ChebyshevTaper(w.data(), n, level);
            EXPECT_NEAR(HighestSideLobeDb(w), -level, 0.1) << n << " elements, " << level << " dB";
        }
}

// The calculator's side-lobe level decides the taper: the gains equal the window of that level.
TEST(BeamSteeringClass, GainsAreTheTaperOfTheBeamsSideLobeLevel)
{
    BeamSteeringClass beam;
    beam.SetCount(16);
    beam.SetLength(1.6f);
    beam.SetWidthAngle(20);
    std::vector<float> gains;
    beam.GetGainParam(gains);
    ASSERT_EQ(gains.size(), 16u);
    // Makes sure that the width really led to a taper before the reference window is built from
    // the reported level.
    ASSERT_GT(beam.GetSideLobeLevel(), 3.0f);
    const std::vector<double> ref = ReferenceWindow(16, beam.GetSideLobeLevel());
    for (size_t i = 0; i < gains.size(); ++i)
        EXPECT_NEAR(gains[i], ref[i], 2e-5) << i;
    EXPECT_FLOAT_EQ(*std::max_element(gains.begin(), gains.end()), 1.0f);
}

TEST(BeamSteeringClass, DelaysFollowTheSteeringAngle)
{
    BeamSteeringClass beam;
    beam.SetCount(8);
    beam.SetLength(0.8f);
    beam.SetSteeringAngle(30);
    std::vector<float> delays;
    beam.GetDelayParam(delays);
    ASSERT_EQ(delays.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Each element waits for spacing * sin(30) / 340 = 0.1 * 0.5 / 340 s longer than the one
        // before, about 0.147 ms.
        EXPECT_NEAR(delays[size_t(i)], i * 0.1 * 0.5 / 340, 1e-8) << i;
        // At 96 kHz that is 14.12 samples per element. Even the last one, 7 * 14.12 = 98.8, is cut
        // to 98 = 14 * 7.
        EXPECT_EQ(int(delays[size_t(i)] * 96000.0), 14 * i) << i;
    }
    beam.SetSteeringAngle(-30);
    std::vector<float> reversed;
    beam.GetDelayParam(reversed);
    // Steering the other way mirrors the delays instead of making them negative, so the wait
    // starts from the opposite end.
    EXPECT_TRUE(std::equal(delays.rbegin(), delays.rend(), reversed.begin()));
    beam.SetSteeringAngle(0);
    beam.GetDelayParam(delays);
    EXPECT_EQ(delays, std::vector<float>(8, 0.0f));
}

TEST(BeamSteeringClass, UniformWeightsWhenNoTaperFits)
{
    struct Case {
        int n;
        float width;
    };
    // One element; a width the column cannot taper for (main-lobe edge below 1).
    for (const Case c : {Case{1, 30}, Case{8, 5}}) {
        BeamSteeringClass beam;
        beam.SetCount(c.n);
        beam.SetLength(0.1f * float(c.n));
        beam.SetWidthAngle(c.width);
        beam.SetLevel(-60);
        std::vector<float> gains;
        beam.GetGainParam(gains);
        ASSERT_EQ(gains.size(), size_t(c.n));
        // The level is in tenths of a decibel: -60 is -6 dB, a factor of 10 to the power -0.3,
        // about 0.501. It applies to every element alike.
        for (float g : gains)
            EXPECT_NEAR(g, std::pow(10.0, -0.3), 1e-6);
    }
}

TEST(BeamSteeringClass, OffsetSlidesTheTaperAndCountsOutsideTheRangeGiveNothing)
{
    BeamSteeringClass beam;
    beam.SetCount(8);
    beam.SetLength(0.8f);
    beam.SetWidthAngle(20);
    std::vector<float> centred, shifted;
    beam.GetGainParam(centred);
    // An offset of 50 moves the taper by two of the eight elements. Gains pushed past the end are
    // dropped, not wrapped round, and the freed places become 0.
    beam.SetOffset(50);
    beam.GetGainParam(shifted);
    ASSERT_EQ(shifted.size(), 8u);
    EXPECT_EQ(shifted[0], 0.0f);
    EXPECT_EQ(shifted[1], 0.0f);
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(shifted[i], centred[i - 2]);
    beam.SetOffset(-50);
    beam.GetGainParam(shifted);
    EXPECT_EQ(shifted[6], 0.0f);
    EXPECT_EQ(shifted[0], centred[2]);
    beam.SetOffset(400); // far past the column: every element left behind
    beam.GetGainParam(shifted);
    EXPECT_EQ(shifted, std::vector<float>(8, 0.0f));

    // These counts lie just outside 1 to 64. The vector starts with an old value, so finding it
    // empty shows that the call cleared it.
    for (int n : {0, 65}) {
        beam.SetCount(n);
        std::vector<float> out{1.0f};
        beam.GetGainParam(out);
        EXPECT_TRUE(out.empty());
        out = {1.0f};
        beam.GetDelayParam(out);
        EXPECT_TRUE(out.empty());
    }
}

TEST(BeamSteeringClass, WidthLimitsByElementCount)
{
    // Columns are count, lowest width and highest width. The counts sit on both sides of each
    // change, such as 7 and 8 or 31 and 32; longer columns allow narrower beams.
    const int table[][3] = {{1, 26, 60}, {7, 26, 60}, {8, 17, 60}, {15, 17, 60}, {16, 10, 35},
                            {23, 10, 35}, {24, 5, 25}, {31, 5, 25}, {32, 3, 20}, {64, 3, 20}};
    for (const auto& row : table) {
        BeamSteeringClass beam;
        beam.SetCount(row[0]);
        int lo = 0, hi = 0;
        beam.GetWidthLimits(lo, hi);
        EXPECT_EQ(lo, row[1]) << row[0];
        EXPECT_EQ(hi, row[2]) << row[0];
    }
}

} // namespace
} // namespace maths

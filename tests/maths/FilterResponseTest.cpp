/*
 * Checks the decibel response of single filter bands and crossovers against levels that follow
 * from filter theory, and the helpers that build a frequency grid, add an interpolated curve and
 * give a level curve's slope. Tables of rows feed IirResponseDb and XOverResponseDb, whose
 * optional result is empty when no level can be given. Other tests compare two calls with each
 * other, such as boost with cut or high-pass with low-pass, and so need no reference level. The
 * tests share no state and can run in any order.
 */
#include "maths/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace maths {
namespace {

struct IirPoint {
    const char* what;
    int type;
    // The rows fill these by position. A type may ignore some of them: the second order passes are
    // given q 5 and still expect -3.01 dB at f0.
    float f, f0, gain, q;
    float expectedDb;
    // With a tolerance of 0, as in the all-pass and gain rows, EXPECT_NEAR demands the exact
    // value.
    float tolerance;
};

TEST(FilterResponse, IirBandsAtTheirReferencePoints)
{
    // The second order low-pass a decade up gives -10*log10(1 + 10^4), about -40 dB. The infinite
    // notch at half of f0 with q 1 gives -10*log10(1 + 0.25/0.5625), about -1.6 dB; its gains of
    // 12 and -12 change nothing.
    const IirPoint rows[] = {
        {"peak boost at f0", IIR_PEAKEQ, 1000, 1000, 6, 1, 6.0f, 0.001f},
        {"peak cut at f0", IIR_PEAKEQ, 1000, 1000, -6, 1, -6.0f, 0.001f},
        {"peak two decades below", IIR_PEAKEQ, 10, 1000, 6, 1, 0.0f, 0.01f},
        {"peak two decades above", IIR_PEAKEQ, 100000, 1000, -6, 1, 0.0f, 0.01f},
        {"2nd order high-pass at f0", IIR_HP2O, 100, 100, 0, 5, -3.01f, 0.01f},
        {"2nd order low-pass at f0", IIR_TP2O, 100, 100, 0, 5, -3.01f, 0.01f},
        {"2nd order low-pass one decade up", IIR_TP2O, 1000, 100, 0, 5, -40.0f, 0.01f},
        {"1st order high-pass at f0", IIR_HP1O, 250, 250, 0, 1, -3.01f, 0.01f},
        {"1st order low-pass at f0", IIR_TP1O, 250, 250, 0, 1, -3.01f, 0.01f},
        {"high shelf far above", IIR_HISHELV, 100000, 1000, 6, 1, 6.0f, 0.01f},
        {"high shelf far below", IIR_HISHELV, 10, 1000, 6, 1, 0.0f, 0.01f},
        {"high shelf cut far above", IIR_HISHELV, 100000, 1000, -6, 1, -6.0f, 0.01f},
        {"low shelf far below", IIR_LOSHELV, 10, 1000, 9, 1, 9.0f, 0.01f},
        {"low shelf cut far below", IIR_LOSHELV, 10, 1000, -9, 1, -9.0f, 0.01f},
        {"low shelf far above", IIR_LOSHELV, 100000, 1000, 9, 1, 0.0f, 0.01f},
        {"high shelf with q far above", IIR_HISHELV_Q, 100000, 1000, 12, 2, 12.0f, 0.01f},
        {"low shelf with q far below", IIR_LOSHELV_Q, 10, 1000, -12, 2, -12.0f, 0.01f},
        {"notch depth at f0", IIR_NOTCH, 1000, 1000, -20, 1, -20.0f, 0.001f},
        {"band-pass peak at f0", IIR_BANDPASS, 1000, 1000, 0, 2, 0.0f, 0.001f},
        {"band-pass gain at f0", IIR_BANDPASS, 1000, 1000, -10, 2, -10.0f, 0.001f},
        {"infinite notch an octave below", IIR_NOTCHOO, 500, 1000, 12, 1, -1.596f, 0.01f},
        {"infinite notch an octave above", IIR_NOTCHOO, 2000, 1000, -12, 1, -1.596f, 0.01f},
        {"first all-pass is flat", IIR_ALLPASS1, 300, 1000, 10, 1, 0.0f, 0.0f},
        {"second all-pass is flat", IIR_ALLPASS2, 300, 1000, 10, 1, 0.0f, 0.0f},
        {"gain adds directly", IIR_GAIN, 300, 1000, -7.5f, 1, -7.5f, 0.0f},
    };
    for (const IirPoint& row : rows) {
        const auto db = IirResponseDb(row.type, row.f, row.f0, row.gain, row.q);
        // Ends the test here, because dereferencing an empty optional below would be undefined.
        ASSERT_TRUE(db.has_value()) << row.what;
        EXPECT_NEAR(*db, row.expectedDb, row.tolerance) << row.what;
    }
}

TEST(FilterResponse, ShelfWithButterworthQMatchesPlainShelf)
{
    // 0.70710678 is 1/sqrt(2). The frequencies lie below, on and above f0, so the slope between
    // the two flat ends is compared as well.
    for (float f : {50.0f, 700.0f, 1000.0f, 3000.0f}) {
        EXPECT_NEAR(*IirResponseDb(IIR_HISHELV_Q, f, 1000, 6, 0.70710678f),
                    *IirResponseDb(IIR_HISHELV, f, 1000, 6, 1), 0.01f);
        EXPECT_NEAR(*IirResponseDb(IIR_LOSHELV_Q, f, 1000, -6, 0.70710678f),
                    *IirResponseDb(IIR_LOSHELV, f, 1000, -6, 1), 0.01f);
    }
}

TEST(FilterResponse, CutIsMirrorOfBoost)
{
    // The +8 dB and -8 dB curves must add up to 0 dB at each frequency, so that a cut undoes an
    // equal boost.
    for (int type : {IIR_PEAKEQ, IIR_HISHELV, IIR_LOSHELV, IIR_HISHELV_Q, IIR_LOSHELV_Q}) {
        for (float f : {100.0f, 800.0f, 1000.0f, 5000.0f})
            EXPECT_NEAR(*IirResponseDb(type, f, 1000, 8, 1.5f), -*IirResponseDb(type, f, 1000, -8, 1.5f), 1e-4f) << type;
    }
}

struct XOverPoint {
    const char* what;
    // The plain type number alone selects family, order and direction, so a crossover row has no
    // gain or q.
    int type;
    float f, f0;
    float expectedDb;
    float tolerance;
};

TEST(FilterResponse, CrossoversAtTheirReferencePoints)
{
    // A Butterworth low-pass of order n gives -10*log10(1 + (f/f0)^(2n)), which is -3.01 dB at f0
    // for every n. Order 4 at 8 times f0 gives 1 + 8^8 and so -72.25 dB; order 2 at twice f0 gives
    // 1 + 16 and so -12.30 dB. The Linkwitz-Riley rows are at half amplitude there, 20*log10(0.5)
    // = -6.02 dB.
    const XOverPoint rows[] = {
        {"Butterworth 6 low-pass", 9, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 6 high-pass", 10, 1000, 1000, -3.01f, 0.01f},
        {"Bessel 6 low-pass", 1, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 12 low-pass", 11, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 12 high-pass", 12, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 18 low-pass", 13, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 18 high-pass", 14, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 24 low-pass", 15, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 24 high-pass", 16, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 48 low-pass", 23, 1000, 1000, -3.01f, 0.01f},
        {"Butterworth 24 three octaves up", 15, 8000, 1000, -72.25f, 0.05f},
        {"Linkwitz-Riley 24 (Bessel) low-pass", 17, 1000, 1000, -6.02f, 0.01f},
        {"Linkwitz-Riley 24 (Bessel) high-pass", 18, 1000, 1000, -6.02f, 0.01f},
        {"Linkwitz-Riley 24 (Butterworth) low-pass", 19, 1000, 1000, -6.02f, 0.01f},
        {"Linkwitz-Riley 24 (Butterworth) high-pass", 20, 1000, 1000, -6.02f, 0.01f},
        {"Butterworth 12 an octave into the stop band", 11, 2000, 1000, -12.30f, 0.01f},
    };
    for (const XOverPoint& row : rows) {
        const auto db = XOverResponseDb(row.type, row.f, row.f0);
        ASSERT_TRUE(db.has_value()) << row.what;
        EXPECT_NEAR(*db, row.expectedDb, row.tolerance) << row.what;
    }
}

TEST(FilterResponse, HighPassIsLowPassAtReciprocalFrequency)
{
    // High-pass first, low-pass second. With f0 1000, the frequencies 2000 and 500 are the ratios
    // 2 and 1/2.
    const std::pair<int, int> pairs[] = {{4, 3}, {6, 5}, {8, 7}, {12, 11}, {14, 13}, {16, 15}, {22, 21}, {24, 23}};
    for (auto [hp, lp] : pairs)
        EXPECT_NEAR(*XOverResponseDb(hp, 2000, 1000), *XOverResponseDb(lp, 500, 1000), 1e-4f) << hp;
}

TEST(FilterResponse, TransmissionZeroOfHighPass)
{
    // The level dips near 0.565 of f0 and rises again below it: type 30 is under -60 dB at 565 but
    // over -40 dB at 400, unlike a high-pass that falls steadily.
    EXPECT_LT(*XOverResponseDb(30, 565, 1000), -60.0f);
    EXPECT_GT(*XOverResponseDb(30, 400, 1000), -40.0f);
    EXPECT_LT(*XOverResponseDb(31, 565, 1000), -60.0f);
}

TEST(FilterResponse, NamesAndTypeSets)
{
    EXPECT_STREQ(IirFilterName(IIR_PEAKEQ), "PEAKEQ");
    EXPECT_STREQ(IirFilterName(IIR_ALLPASS1), "Allpass1.O");
    // A type can have a response and still no name, so a caller must expect null here.
    EXPECT_EQ(IirFilterName(IIR_BANDPASS), nullptr);
    // Valid type numbers are not one unbroken range: 8 and 9 are refused while 1001 is accepted.
    EXPECT_FALSE(IsIirFilterType(8));
    EXPECT_FALSE(IsIirFilterType(9));
    EXPECT_TRUE(IsIirFilterType(1001));
    EXPECT_STREQ(XOverFilterName(19), "LRBWTP24");
    EXPECT_STREQ(XOverFilterName(31), "HMHP48");
    EXPECT_FALSE(IsXOverFilterType(27));
    EXPECT_FALSE(IsXOverFilterType(29));
}

TEST(FilterResponse, DegenerateInputNeverGivesNanOrInfinity)
{
    struct Case {
        int type;
        float f, f0, gain, q;
    };
    // Zero, negative, NaN and huge input. 1e30 squared, for example, is far beyond the float range
    // of about 3.4e38. An empty result passes as well as a finite level.
    const Case cases[] = {
        {IIR_PEAKEQ, 1000, 0, 6, 1},   {IIR_PEAKEQ, 1000, 1000, 6, 0}, {IIR_NOTCH, 1000, 1000, 6, 0},
        {IIR_HP2O, 0, 1000, 0, 1},     {IIR_TP2O, 1e30f, 1, 0, 1},     {IIR_HP1O, 0, 1000, 0, 0},
        {IIR_PEAKEQ, NAN, 1000, 6, 1}, {IIR_PEAKEQ, 1000, -5, 6, 1},   {IIR_NOTCHOO, 1000, 1000, 0, 1},
    };
    for (const Case& c : cases) {
        const auto db = IirResponseDb(c.type, c.f, c.f0, c.gain, c.q);
        if (db) {
            EXPECT_TRUE(std::isfinite(*db)) << c.type << " " << c.f << " " << c.f0 << " " << c.q;
        }
    }
    // For these inputs a finite level is not enough: the result must be empty.
    EXPECT_FALSE(IirResponseDb(IIR_PEAKEQ, 1000, 0, 6, 1).has_value());
    EXPECT_FALSE(IirResponseDb(IIR_PEAKEQ, 1000, 1000, 6, 0).has_value());
    EXPECT_TRUE(IirResponseDb(IIR_HP2O, 1000, 1000, 0, 0).has_value()); // q plays no part
    // A high-pass lets nothing through at frequency 0, and the logarithm of 0 would be minus
    // infinity; the floor is returned instead.
    EXPECT_EQ(*IirResponseDb(IIR_HP2O, 0, 1000, 0, 1), kResponseFloorDb);
    // The span includes 27 and 29, which are no crossover types, hence the check for a value
    // before it is read.
    for (int type = 1; type <= 31; ++type) {
        if (const auto db = XOverResponseDb(type, 0, 1000)) {
            EXPECT_TRUE(std::isfinite(*db)) << type;
        }
        EXPECT_FALSE(XOverResponseDb(type, 1000, 0).has_value());
    }
}

TEST(FilterResponse, ResponseGrid)
{
    const auto log = ResponseGrid(10, 80000, 256, true);
    ASSERT_EQ(log.size(), 256u);
    EXPECT_FLOAT_EQ(log.front(), 10);
    EXPECT_LT(log.back(), 80000);
    // The end of the range is exclusive: point i is 10 * 8000^(i/256), so the last one, i = 255,
    // is about 77240.
    EXPECT_NEAR(log.back(), std::pow(10.0, 1 + 255 * std::log10(8000.0) / 256), 0.1);
    const auto lin = ResponseGrid(-70, 10, 4, false);
    // The step is (10 - -70) / 4 = 20, again without the end point 10.
    EXPECT_EQ(lin, (std::vector<float>{-70, -50, -30, -10}));
    // A logarithmic grid cannot start at or below 0: it falls back to linear spacing.
    for (float x : ResponseGrid(-70, 10, 64, true))
        EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(ResponseGrid(10, 100, 0, true).empty());
}

TEST(FilterResponse, InterpolatedCurve)
{
    DiagramValues response;
    for (float x : {50.0f, 100.0f, 550.0f, 999.0f, 1000.0f, 2000.0f})
        response.emplace_back(x, 1.0f);
    AddInterpolatedCurve({DiagramValue(100, 0), DiagramValue(1000, 9)}, response);
    // At 550 the line has risen to 9 * 450/900 = 4.5, which is added to the 1 already there.
    // Points outside the curve, and the one exactly on its last x, keep their value.
    const float expected[] = {1, 1, 5.5f, 1 + 9 * 899.0f / 900, 1, 1};
    for (std::size_t i = 0; i < response.size(); ++i)
        EXPECT_NEAR(response[i].y, expected[i], 1e-4f) << response[i].x;

    // A curve of a single point is added as a constant over the whole response: 1 + -2 = -1 at
    // both ends.
    AddInterpolatedCurve({DiagramValue(300, -2)}, response);
    EXPECT_NEAR(response.front().y, -1, 1e-6f);
    EXPECT_NEAR(response.back().y, -1, 1e-6f);

    DiagramValues same{DiagramValue(500, 0)};
    // Two points at the same x span no width, so interpolating between them would divide by zero.
    AddInterpolatedCurve({DiagramValue(500, 1), DiagramValue(500, 2)}, same);
    EXPECT_EQ(same.front().y, 0); // equal x adds nothing
}

TEST(FilterResponse, LevelCurveSlope)
{
    const float rmax = 1e9f;
    // The expected slopes fit (1 - r) / (1 + r): for r = 1/3 that is (2/3) / (4/3) = 0.5, and for
    // a very large r it approaches -1.
    EXPECT_NEAR(LevelCurveSlope(0, rmax), 1.0f, 1e-6f);
    EXPECT_NEAR(LevelCurveSlope(1, rmax), 0.0f, 1e-6f);
    EXPECT_NEAR(LevelCurveSlope(1.0f / 3, rmax), 0.5f, 1e-6f);
    EXPECT_NEAR(LevelCurveSlope(rmax, rmax), -1.0f, 1e-6f);
}

} // namespace
} // namespace maths

// Delays between samples and metres, feet, milliseconds and samples at the device's rate, as
// both delay fields convert them, and the rate codes a device reports.
#include "maths/DelayUnits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace maths;

// Each row is converted to samples and back again. The result stays fractional, and callers cut it
// to whole samples themselves.
TEST(DelayUnitsTest, ConversionsBothWaysAtEveryRate)
{
    struct Case {
        double rate;
        int unit;
        double delay;
        double samples;
    };
    // Distances use 343 m/s: 3.43 m take 0.01 s, which is 480 samples at 48 kHz. The foot is the
    // float 0.3048f widened to double, and a double constant would miss the exact comparison. Unit
    // 7 does not exist and gives -1.
    const std::vector<Case> cases = {
        {96000, kDelayMilliseconds, 1.0, 96.0},
        {96000, kDelayMetres, 1.0, 96000.0 / 343.0},
        {96000, kDelayFeet, 10.0, double(0.3048f) * 10.0 * 96000.0 / 343.0},
        {96000, kDelaySamples, 12.9, 12.9},
        {48000, kDelayMilliseconds, 1.0, 48.0},
        {48000, kDelayMetres, 3.43, 480.0},
        {96000, kDelayMilliseconds, -1.0, -96.0},
        {48000, 7, 1.0, -1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DelayToSamples(c.delay, c.unit, c.rate), c.samples) << c.unit << " " << c.rate;
        // The unknown unit has no way back, so its row is skipped here.
        if (c.unit >= 0 && c.unit < kDelayUnitCount) {
            EXPECT_NEAR(DelayFromSamples(c.samples, c.unit, c.rate), c.delay, 1e-9) << c.unit;
        }
    }
    EXPECT_EQ(DelayFromSamples(5.0, -1, 96000), -1.0);
    // The fields' worked values: 1.23 ms at 48 kHz is 59 samples, 1 m at 96 kHz 279.
    EXPECT_EQ(int(DelayToSamples(1.23, kDelayMilliseconds, 48000.0)), 59);
    // The exact value is 279.88, so this also shows that the fraction is cut and not rounded.
    EXPECT_EQ(int(DelayToSamples(1.0, kDelayMetres, 96000.0)), 279);
    EXPECT_EQ(int(DelayToSamples(10.0, kDelayFeet, 96000.0)), 853);
}

TEST(DelayUnitsTest, NamesAndRateCodes)
{
    EXPECT_STREQ(DelayUnitName(kDelaySamples), "FS");
    EXPECT_EQ(DelayUnitName(4), nullptr);
    EXPECT_EQ(DelayUnitOf("ft"), kDelayFeet);
    // Unit names are matched by case.
    EXPECT_EQ(DelayUnitOf("FT"), -1);
    EXPECT_EQ(DelayUnitOf(nullptr), -1);
    const std::vector<std::pair<int, double>> codes = {
        {47001, 48000}, {48999, 48000}, {95001, 96000}, {96999, 96000}, {191001, 192000}, {192999, 192000},
    };
    for (const auto& [code, rate] : codes)
        EXPECT_EQ(SampleRateOfCode(code), rate) << code;
    // The limits themselves are not accepted: 47001 is a valid code, 47000 is not. The extreme
    // integers must be rejected as well.
    for (int code : {47000, 49000, 0, -1, 2147483647, -2147483647 - 1})
        EXPECT_FALSE(SampleRateOfCode(code)) << code;
}

} // namespace

// The number side of the device-page diagrams: band addressing, unit conversions, colours,
// collected ranges, FIR magnitudes and the split of a steered column.
#include "maths/DiagramBands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace maths {
namespace {

TEST(DiagramBandsTest, SidsMapToBandsAndFields)
{
    struct Case {
        int sid;
        int band;
        int key;
        BandField field;
    };
    // Four sids in a row belong to one band, starting at 10. For 127 the distance is 117, and 117
    // / 4 gives band 29 with remainder 1, the frequency field; the key is the first sid of that
    // band, 126.
    for (const Case& c : {Case{10, 0, 10, BandField::Type}, Case{13, 0, 10, BandField::Q},
                          Case{14, 1, 14, BandField::Type}, Case{18, 2, 18, BandField::Type},
                          Case{127, 29, 126, BandField::Frequency}}) {
        const auto slot = BandSlotOf(c.sid);
        ASSERT_TRUE(slot) << c.sid;
        EXPECT_EQ(slot->band, c.band) << c.sid;
        EXPECT_EQ(slot->key, c.key) << c.sid;
        EXPECT_EQ(slot->field, c.field) << c.sid;
    }
    // Sids below 10 belong to no band, so the result is empty.
    EXPECT_FALSE(BandSlotOf(9));
    EXPECT_FALSE(BandSlotOf(0));
}

TEST(DiagramBandsTest, UnitsConvertBothWays)
{
    EXPECT_FLOAT_EQ(GainDb(-35), -3.5f);
    EXPECT_FLOAT_EQ(QValue(707), 0.707f);
    EXPECT_EQ(GainTenths(16.0f), 160);
    EXPECT_EQ(GainTenths(-3.54f), -35);
    EXPECT_EQ(QThousandths(1.4144f), 1414);
    // Frequencies are cut to whole hertz, not rounded.
    EXPECT_EQ(FrequencyHz(999.9f), 999);
    EXPECT_EQ(BandDeviceValue(BandField::Gain, 2.5f), 25);
    EXPECT_EQ(BandDeviceValue(BandField::Type, 4.0f), 4);
    EXPECT_EQ(FrequencyHz(NAN), 0);
    // A value too large for an int is held at the largest one, and NaN above becomes 0, because a
    // plain conversion of either is undefined in C++.
    EXPECT_EQ(GainTenths(1e30f), 2147483647);
    // A device value survives the trip through the diagram.
    for (int tenths : {-200, -35, 0, 1, 149})
        EXPECT_EQ(GainTenths(GainDb(tenths)), tenths) << tenths;
    // Division by 1000 is not exact in float, so the product on the way back may fall just short
    // of the whole number and must still give it.
    for (int thousandths : {50, 707, 1414, 100000})
        EXPECT_EQ(QThousandths(QValue(thousandths)), thousandths) << thousandths;
}

TEST(DiagramBandsTest, BandColours)
{
    EXPECT_EQ(EqBandColour(0), (Rgb{138, 43, 226}));
    EXPECT_EQ(EqBandColour(27), (Rgb{255, 215, 0}));
    EXPECT_EQ(EqBandColour(5), EqBandColour(18));
    // From band 28 on, the hue is the band number times 36, wrapped at 360: 28 * 36 = 1008 leaves
    // 288.
    EXPECT_EQ(EqBandColour(28), HsvToRgbValues(288, 1, 1));
    EXPECT_EQ(EqBandColour(35), HsvToRgbValues(180, 1, 1));
    EXPECT_EQ(HueBandColour(3), HsvToRgbValues(108, 1, 1));
    // Ten steps of 36 degrees make a full circle, so hue colours repeat after ten bands.
    EXPECT_EQ(HueBandColour(13), HueBandColour(3));
    // Each channel is halved and cut, so 21 becomes 10.
    EXPECT_EQ(HandleColour({255, 21, 0}), (Rgb{127, 10, 0}));
}

TEST(DiagramBandsTest, LeadingDecimals)
{
    EXPECT_EQ(LeadingDecimal("3"), 3);
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(LeadingDecimal(" 29x"), 29);
    EXPECT_EQ(LeadingDecimal("-1"), -1);
    EXPECT_FALSE(LeadingDecimal("x"));
    EXPECT_FALSE(LeadingDecimal(""));
    EXPECT_FALSE(LeadingDecimal("-"));
    // A number that does not fit an int gives no value rather than a wrapped one.
    EXPECT_FALSE(LeadingDecimal("99999999999"));
}

TEST(DiagramBandsTest, CollectedRangeReplacesThenWidens)
{
    // The starting limits are placeholders: the first Take replaces them, otherwise 80000 would
    // remain as the upper end. Later calls can only widen, so low stays at 1 when 5 arrives.
    CollectedRange r{20, 80000};
    r.Take(1, 200);
    EXPECT_EQ(r.low, 1);
    EXPECT_EQ(r.high, 200);
    r.Take(5, 20000);
    EXPECT_EQ(r.low, 1);
    EXPECT_EQ(r.high, 20000);
}

TEST(DiagramBandsTest, FirMagnitudesToDbAndBack)
{
    EXPECT_FLOAT_EQ(FirMagnitudeDb(1.0f), 0.0f);
    EXPECT_NEAR(FirMagnitudeDb(0.5f), -6.0206f, 1e-4);
    // Zero, negative values, NaN and anything under the floor share one value. FirMagnitudeOf
    // turns that floor back into exactly 0.
    EXPECT_EQ(FirMagnitudeDb(0.0f), kFirFloorDb);
    EXPECT_EQ(FirMagnitudeDb(-1.0f), kFirFloorDb);
    EXPECT_EQ(FirMagnitudeDb(1e-9f), kFirFloorDb);
    EXPECT_EQ(FirMagnitudeDb(NAN), kFirFloorDb);
    for (float m : {1.0f, 0.5f, 2.0f, 1e-3f})
        EXPECT_NEAR(FirMagnitudeOf(FirMagnitudeDb(m)), m, m * 1e-5f) << m;
    // A stored zero stays zero on the way back.
    EXPECT_EQ(FirMagnitudeOf(FirMagnitudeDb(0.0f)), 0.0f);
}

TEST(DiagramBandsTest, FirSpectra)
{
    std::vector<float> impulse(1000, 0.0f);
    impulse[0] = 1.0f;
    const FirSpectrum flat = FirSpectrumOf(impulse, 96000);
    ASSERT_EQ(flat.db.size(), 512u); // padded to 1024, half of it shown
    // The bin width follows the padded length: 96000 / 1024 = 93.75 Hz.
    EXPECT_FLOAT_EQ(flat.step, 93.75f);
    for (float db : flat.db)
        ASSERT_NEAR(db, 0.0f, 1e-4f);

    const FirSpectrum silent = FirSpectrumOf(std::vector<float>(8, 0.0f), 96000);
    ASSERT_EQ(silent.db.size(), 4u);
    // The logarithm of zero would be minus infinity, so an empty bin gets this finite value.
    EXPECT_EQ(silent.db[0], -4000.0f);

    // Two taps of 0.5: a low-pass, 0 dB at DC and a zero at half the rate.
    const FirSpectrum lowPass = FirSpectrumOf({0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, 96000);
    EXPECT_NEAR(lowPass.db[0], 0.0f, 1e-4f);
    // Bin 3 of 8 lies at 36 kHz, where the magnitude is cos(3 * pi / 8) = 0.383, about -8.3 dB.
    EXPECT_LT(lowPass.db[3], -8.0f);
    EXPECT_TRUE(FirSpectrumOf({}, 96000).db.empty());
}

} // namespace
} // namespace maths

/*
 * Checks the sound field of element arrays: the Chebyshev taper, the level at a point, the level
 * colours and the map computed row by row. A beam gets its weights from CalcWeights and is then
 * stored in the field; LayoutBeams turns its position in metres into the pixel centre that the
 * level calculations start from. The single-beam tests set that centre by hand in a fixture.
 * LevelAt serves as the exact reference that RowLevels has to match.
 */
#include "maths/BeamField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace maths {
namespace {


double Deg(double d) { return d * std::numbers::pi / 180; }

// Array factor in dB relative to broadside for the progressive phase psi between elements.
double ArrayFactorDb(const std::vector<float>& w, double psi)
{
    std::complex<double> sum, peak;
    for (std::size_t i = 0; i < w.size(); ++i) {
        sum += static_cast<double>(w[i]) * std::polar(1.0, psi * static_cast<double>(i));
        // Adding the weights without phase gives the broadside value, so the result is 0 dB at psi
        // = 0.
        peak += w[i];
    }
    return 20 * std::log10(std::abs(sum) / std::abs(peak));
}

TEST(BeamField, ChebyshevTaperIsSymmetricWithEqualSideLobes)
{
    // Even and odd counts are both covered, since an odd array has a middle element and an even
    // one does not.
    for (int n : {8, 9, 16, 33}) {
        for (double level : {20.0, 30.0}) {
            std::vector<float> w;
            ASSERT_EQ(BeamField::ChebyshevWeights(n, level, w), 0);
            ASSERT_EQ(static_cast<int>(w.size()), n);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w[i], w[n - 1 - i], 1e-6f) << n << " " << i;
            EXPECT_FLOAT_EQ(*std::max_element(w.begin(), w.end()), 1.0f);

            std::vector<double> lobes;
            const int steps = 20000;
            // Real weights make the response mirror around psi = 0 and repeat after a full turn,
            // so the sweep from 0 to pi sees the whole pattern.
            double prev2 = ArrayFactorDb(w, 0), prev = ArrayFactorDb(w, std::numbers::pi / steps);
            for (int k = 2; k < steps; ++k) {
                const double cur = ArrayFactorDb(w, std::numbers::pi * k / steps);
                // A lobe is a sample above both neighbours. The main lobe peaks at the very first
                // sample, which has no left neighbour, and so stays out of the list.
                if (prev > prev2 && prev > cur)
                    lobes.push_back(prev);
                prev2 = prev;
                prev = cur;
            }
            // Without this check an empty list would let the loop below pass without testing
            // anything.
            ASSERT_FALSE(lobes.empty());
            for (double lobe : lobes)
                EXPECT_NEAR(lobe, -level, 0.05) << n << " elements, " << level << " dB";
        }
    }
}

TEST(BeamField, TaperLimitsAndFallbacks)
{
    std::vector<float> w;
    EXPECT_EQ(BeamField::ChebyshevWeights(129, 30, w), 1);
    BeamField field;
    BeamParams beam;
    beam.count = 200; // past the taper limit: uniform weights
    beam.opening = static_cast<float>(Deg(5));
    // A return of 1 means that no taper was applied but the weights are usable, all 1. A count
    // above kMaxElements returns -1 instead and empties them.
    EXPECT_EQ(field.CalcWeights(beam), 1);
    EXPECT_EQ(beam.weights, std::vector<float>(200, 1.0f));
    beam.count = 8;
    beam.opening = static_cast<float>(Deg(1)); // narrower than the array can make
    // A level of zero or less says that no taper can give this opening, which is why CalcWeights
    // falls back again.
    EXPECT_LE(field.SideLobeLevel(beam.spacing, 8, beam.frequency, beam.opening), 0);
    EXPECT_EQ(field.CalcWeights(beam), 1);
    beam.count = BeamField::kMaxElements + 1;
    EXPECT_EQ(field.CalcWeights(beam), -1);
    EXPECT_TRUE(beam.weights.empty());
}

// One uniform beam of 8 elements at the map origin, aimed 25 degrees down.
struct BeamFieldSingleBeam : ::testing::Test {
    BeamFieldSingleBeam()
    {
        field.taper = false;
        // At 0.01 m per pixel the centre pixel (100, 100) lies at (1.0, 1.0) m, the origin that
        // LevelAt adds its offsets to.
        field.mppx = field.mppy = 0.01f;
        BeamParams b;
        b.aim = static_cast<float>(Deg(-25));
        b.opening = static_cast<float>(Deg(40));
        b.enabled = true;
        b.centrex = 100;
        b.centrey = 100;
        // The weights must be ready before the next line, because the field stores a copy of the
        // beam.
        field.CalcWeights(b);
        field.beams = {b};
    }

    // Level at distance r in direction theta (rad, from +x, positive upwards) of the centre.
    double LevelAt(double r, double theta) const
    {
        // Map y grows downwards while theta counts upwards, so the sine is subtracted.
        return field.LevelAt(1.0 + r * std::cos(theta), 1.0 - r * std::sin(theta));
    }

    BeamField field;
};

TEST_F(BeamFieldSingleBeam, LevelNearTheArrayOnAimIsTheReference)
{
    EXPECT_NEAR(LevelAt(0.3, Deg(-25)), 115.0, 1e-4);
}

TEST_F(BeamFieldSingleBeam, DistanceLaw)
{
    // This is about 1.41 m, where the distance law changes. Doubling the distance from 0.5 to 1.0
    // m costs 3.01 dB, and from 3 to 6 m it costs 6.02 dB. The assertion below makes sure that 1.0
    // m is still on the near side.
    const double rf = 0.8 * 0.8 * 1500 / 680.0;
    ASSERT_GT(rf, 1.0);
    EXPECT_NEAR(LevelAt(0.5, Deg(-25)) - LevelAt(1.0, Deg(-25)), 3.01, 0.01);
    EXPECT_NEAR(LevelAt(3.0, Deg(-25)) - LevelAt(6.0, Deg(-25)), 6.02, 0.01);
}

TEST_F(BeamFieldSingleBeam, OutsideTheOpeningIsTenDecibelsDown)
{
    // The point is 50 degrees off the aim. That is outside an opening of 40 and inside one of 60,
    // so the opening counts in full to each side of the aim. The same point is measured both
    // times, which leaves the 10 dB step as the difference.
    const double outside = LevelAt(2.0, Deg(-25 + 50));
    field.beams[0].opening = static_cast<float>(Deg(60));
    EXPECT_NEAR(field.LevelAt(1.0 + 2 * std::cos(Deg(25)), 1.0 - 2 * std::sin(Deg(25))) - outside, 10.0, 1e-3);
}

TEST_F(BeamFieldSingleBeam, HalfPlaneTestUsesTheWrappedAngleDifference)
{
    // 95 degrees above the aim lies behind the covered half-plane.
    EXPECT_EQ(LevelAt(2.0, Deg(-25 + 95)), 0.0);
    // With 95 degrees above and 85 here, the two checks bracket the edge of the half-plane at 90
    // degrees.
    EXPECT_GT(LevelAt(2.0, Deg(-25 + 85)), 0.0);
    // A tilt of a full turn is no tilt.
    const double untilted = LevelAt(2.0, Deg(-10));
    field.beams[0].tilt = static_cast<float>(2 * std::numbers::pi);
    EXPECT_NEAR(LevelAt(2.0, Deg(-10)), untilted, 1e-3);
}

TEST_F(BeamFieldSingleBeam, DisabledBeamLeavesNoLevelAndBlueColour)
{
    field.beams[0].enabled = false;
    EXPECT_EQ(LevelAt(0.3, Deg(-25)), 0.0);
    EXPECT_EQ(BeamField::LevelColour(0), 0xFF0000FFu);
}

TEST(BeamField, LevelColours)
{
    // The scale runs from blue at 70 through green at 85 to red at 100 and holds its end colours
    // beyond. Alpha is the top byte, followed by red, green and blue. NaN takes the blue end.
    EXPECT_EQ(BeamField::LevelColour(70), 0xFF0000FFu);
    EXPECT_EQ(BeamField::LevelColour(85), 0xFF00FF00u);
    EXPECT_EQ(BeamField::LevelColour(100), 0xFFFF0000u);
    EXPECT_EQ(BeamField::LevelColour(130), 0xFFFF0000u);
    EXPECT_EQ(BeamField::LevelColour(NAN), 0xFF0000FFu);
}

TEST(BeamField, MapRowsAgreeWithPointLevels)
{
    struct Row {
        int count;
        float tilt;
        bool skew; // non-symmetric weights take the general path
    };
    // The rows cover an even count without tilt, an odd count with tilt, and a tilt of -6.5 rad,
    // which is more than a full turn.
    for (const Row& row : {Row{64, 0, false}, Row{9, 0.3f, false}, Row{16, -6.5f, true}}) {
        BeamField field;
        for (int b = 0; b < 2; ++b) {
            BeamParams beam;
            beam.count = row.count;
            beam.aim = static_cast<float>(Deg(b == 0 ? -10 : -35));
            beam.opening = static_cast<float>(Deg(12));
            beam.posy = 3;
            beam.length = row.count * beam.spacing;
            beam.tilt = row.tilt;
            beam.enabled = true;
            beam.level = b * -30;
            // The second beam has level -30, so its gain is 10 to the power -0.3, about 0.501.
            beam.gain = static_cast<float>(std::pow(10.0, beam.level / 100.0));
            field.CalcWeights(beam);
            // The change has to follow CalcWeights, which would overwrite it.
            if (row.skew)
                beam.weights[0] *= 0.5f;
            field.beams.push_back(beam);
        }
        // All beams must be in the field by now, since the layout sets the pixel centres that both
        // level calculations use.
        field.LayoutBeams(300, 160);
        std::vector<float> levels(300);
        for (int y : {0, 37, 80, 159}) {
            field.RowLevels(y, 300, levels.data());
            for (int x = 0; x < 300; x += 7) {
                const double exact = field.LevelAt(x * field.mppx, y * field.mppy);
                // The margin of 10 dB keeps points just under the floor in the strict comparison;
                // only those far below it get the looser check.
                if (exact < BeamField::kMapFloorDb - 10) // deep nulls are rounding noise, drawn blue
                    EXPECT_LT(levels[x], BeamField::kMapFloorDb) << x << "," << y;
                else
                    EXPECT_NEAR(levels[x], exact, 0.05) << row.count << " elements, pixel " << x << "," << y;
            }
        }
    }
}

TEST(BeamField, LayoutPlacesArraysInPixels)
{
    BeamField field;
    BeamParams b;
    b.posx = 1.5f;
    b.posy = 2.0f;
    b.length = 1.0f;
    field.beams = {b};
    // Base y is measured from the bottom edge: 160 - 2.0 * 20 = 120. The array reaches 20 pixels
    // up from there, so its centre is at 120 - 10 = 110.
    field.LayoutBeams(300, 160); // 20 pixels per metre both ways
    const BeamParams& laid = field.beams[0];
    EXPECT_EQ(laid.basex, 30);
    EXPECT_EQ(laid.basey, 120);
    EXPECT_EQ(laid.widthpx, 3);
    EXPECT_EQ(laid.lengthpx, 20);
    EXPECT_EQ(laid.centrex, 30);
    EXPECT_EQ(laid.centrey, 110);
    field.mapWidth = 0; // degenerate extent: no undefined conversions, no crash
    field.beams[0].posx = NAN;
    field.LayoutBeams(300, 160);
    EXPECT_EQ(field.beams[0].basex, 0);
}

} // namespace
} // namespace maths
